#!/usr/bin/env bash
# Fuzzes with libFuzzer under AddressSanitizer and UndefinedBehaviorSanitizer,
# starting from the bundled and reference sheets:
#   fuzz_input_loaders  the sheet reader and both loaders, LENS_FUZZ_SECONDS
#                       (default 60);
#   fuzz_job_runs       the six jobs on small fuzzed sheets, LENS_JOB_FUZZ_SECONDS
#                       (default 600);
#   fuzz_zmx_import     the .zmx reader and the conversion to a prescription,
#                       from the sample lens files, LENS_ZMX_FUZZ_SECONDS
#                       (default 30);
#   fuzz_image_analyses lens-image's analyses on small fuzzed prescriptions,
#                       with lens-image's reference lenses among the seeds,
#                       LENS_IMAGE_FUZZ_SECONDS (default 60).
# These long runs are CI's (CI=true) and `tools/test-all fuzz`'s (which sets
# LENS_FUZZ_LONG=1); otherwise each target runs a smoke run of
# LENS_FUZZ_SMOKE_SECONDS (default 10) from the seeds, unless its own
# variable above is set.
# Each runs as one worker (CI has two cores). Any crash or failed check fails
# the suite; the coverage reached is printed, libFuzzer's whole output kept in
# build-fuzz/fuzz-logs/. The targets work in scratch folders under a folder of
# the suite's own, which must be empty after them and is removed.
# Needs clang++ with libFuzzer; without it the suite is skipped, except
# under CI (CI=true), where it fails.
set -euo pipefail
cd "$(dirname "$0")/../.."
. tools/test-suites/suite-common.bash
root=$(pwd)
build="$root/build-fuzz"
if under_ci || [ "${LENS_FUZZ_LONG:-0}" = 1 ]; then
  loader_default=60 job_default=600 zmx_default=30 image_default=60
else
  loader_default=${LENS_FUZZ_SMOKE_SECONDS:-10}
  job_default=$loader_default zmx_default=$loader_default image_default=$loader_default
fi
loader_seconds=${LENS_FUZZ_SECONDS:-$loader_default}
job_seconds=${LENS_JOB_FUZZ_SECONDS:-$job_default}
jobs=$(suite_jobs)
missing() { suite_missing fuzz "$1"; }

command -v clang++ >/dev/null 2>&1 || missing "clang++ is not installed"
probe=$(mktemp -d)
scratch=$(mktemp -d)
trap 'rm -rf "$probe" "$scratch"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' >"$probe/probe.cpp"
clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1 ||
  missing "clang++ cannot link libFuzzer (the libclang-rt-dev package provides it)"

cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release \
  -DLENS_FUZZ=ON -DLENS_SANITIZE=ON -DLENS_BUILD_TESTS=OFF -DLENS_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target fuzz_input_loaders fuzz_job_runs >/dev/null

# Seeds: every sheet the project ships. A case with a settings file becomes
# one input, the prescription and the settings joined by a form feed, which
# is where the targets split an input into their two files. A seed is named
# by its folder's whole path inside the repository, "%" and "/" escaped, so
# that no two folders can give the same name.
seeds="$build/fuzz-seeds"
rm -rf "$seeds"
mkdir -p "$seeds"
for prescription in "$root"/examples/*/IN_FM.txt "$root"/tests/reference/*/IN_FM.txt \
  "$root"/tests/reference/*/*/IN_FM.txt "$root"/tests/data/aspheres/*/IN_FM.txt; do
  [ -e "$prescription" ] || continue
  folder=$(dirname "$prescription")
  name=seed-$(printf '%s' "${folder#"$root"/}" | sed 's/%/%25/g; s|/|%2F|g')
  if [ -e "$folder/IN_FM2.txt" ]; then
    { cat "$prescription"; printf '\f'; cat "$folder/IN_FM2.txt"; } >"$seeds/$name"
  else
    cp "$prescription" "$seeds/$name"
  fi
done

logs="$build/fuzz-logs"
artifacts="$build/fuzz-artifacts"
mkdir -p "$logs" "$artifacts"

# fuzz TARGET SECONDS MAX_LEN: one worker; the corpus grows in
# build-fuzz/fuzz-corpus/TARGET, a crashing input is saved in
# build-fuzz/fuzz-artifacts/. The target's own lines go to standard error,
# which -close_fd_mask=2 silences; sanitizer reports and libFuzzer's lines
# still come through, into the log.
fuzz() {
  local target=$1 seconds=$2 max_len=$3
  local corpus="$build/fuzz-corpus/$target" log="$logs/$target.log"
  mkdir -p "$corpus"
  local status=0
  TMPDIR="$scratch" "$build/fuzz/$target" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 \
    -close_fd_mask=2 -print_final_stats=1 -dict="${dict:-$root/fuzz/input_loaders.dict}" \
    -artifact_prefix="$artifacts/$target-" "$corpus" "$seeds" >"$log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    echo "fuzz: $target FAILED (exit status $status); the end of $log:"
    tail -n 40 "$log"
    return 1
  fi
  local done_line
  done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1 || true)
  local cov ft runs
  cov=$(printf '%s\n' "$done_line" | sed -n 's/.*cov: \([0-9]*\).*/\1/p')
  ft=$(printf '%s\n' "$done_line" | sed -n 's/.* ft: \([0-9]*\).*/\1/p')
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  echo "fuzz: $target: no crash in $seconds s, ${runs:-?} runs, cov: ${cov:-?} ft: ${ft:-?} (log: $log)"
  if [ -n "$(ls -A "$scratch")" ]; then
    echo "fuzz: $target left files behind:"
    ls -AR "$scratch"
    return 1
  fi
}

failed=0
fuzz fuzz_input_loaders "$loader_seconds" 20000 || failed=1
fuzz fuzz_job_runs "$job_seconds" 8000 || failed=1

# --- fuzz_zmx_import ----------------------------------------------------------
# Seeds: the sample lens files; the dictionary holds the lines of the format.
# The target works in memory and writes nothing.
if [ -f "$root/fuzz/zmx_import_fuzz.cpp" ]; then
  zmx_seeds="$build/fuzz-seeds-zmx"
  rm -rf "$zmx_seeds"
  mkdir -p "$zmx_seeds"
  cp "$root"/tests/zmx/samples/*.zmx "$zmx_seeds/"
  cmake --build "$build" -j "$jobs" --target fuzz_zmx_import >/dev/null
  seeds="$zmx_seeds" dict="$root/fuzz/zmx_import.dict" \
    fuzz fuzz_zmx_import "${LENS_ZMX_FUZZ_SECONDS:-$zmx_default}" 20000 || failed=1
fi
# --- end of fuzz_zmx_import -----------------------------------------------------

# --- fuzz_image_analyses -------------------------------------------------------
if [ -f "$root/fuzz/image_analyses_fuzz.cpp" ]; then
  for prescription in "$root"/tests/image/reference/*/IN_FM.txt; do
    [ -e "$prescription" ] || continue
    folder=$(dirname "$prescription")
    cp "$prescription" "$seeds/seed-$(printf '%s' "${folder#"$root"/}" | sed 's/%/%25/g; s|/|%2F|g')"
  done
  cmake --build "$build" -j "$jobs" --target fuzz_image_analyses >/dev/null
  fuzz fuzz_image_analyses "${LENS_IMAGE_FUZZ_SECONDS:-$image_default}" 8000 || failed=1
fi
# --- end of fuzz_image_analyses -------------------------------------------------

exit "$failed"
