#!/usr/bin/env bash
# Fuzzes the sheet reader and both loaders for about a minute with libFuzzer
# under AddressSanitizer and UndefinedBehaviorSanitizer, starting from the
# bundled and reference sheets. Any crash or failed check fails the suite.
# Needs clang++ with libFuzzer; without it the suite is skipped, except
# under CI (CI=true), where it fails.
set -euo pipefail
cd "$(dirname "$0")/../.."
. tools/test-suites/suite-common.bash
root=$(pwd)
build="$root/build-fuzz"
seconds=${LENS_FUZZ_SECONDS:-60}
jobs=$(suite_jobs)
missing() { suite_missing fuzz "$1"; }

command -v clang++ >/dev/null 2>&1 || missing "clang++ is not installed"
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' >"$probe/probe.cpp"
clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1 ||
  missing "clang++ cannot link libFuzzer (the libclang-rt-dev package provides it)"

cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release \
  -DLENS_FUZZ=ON -DLENS_SANITIZE=ON -DLENS_BUILD_TESTS=OFF -DLENS_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target fuzz_input_loaders

# Seeds: every sheet the project ships. A case with a settings file becomes
# one input, the prescription and the settings joined by a form feed, which
# is where the target splits an input into its two files.
corpus="$build/fuzz-corpus"
artifacts="$build/fuzz-artifacts"
mkdir -p "$corpus" "$artifacts"
for prescription in "$root"/examples/*/IN_FM.txt "$root"/tests/reference/*/IN_FM.txt \
  "$root"/tests/reference/*/*/IN_FM.txt; do
  [ -e "$prescription" ] || continue
  folder=$(dirname "$prescription")
  name=$(echo "$folder" | sed 's|.*/\(examples\|reference\)/||' | tr '/' '_')
  if [ -e "$folder/IN_FM2.txt" ]; then
    { cat "$prescription"; printf '\f'; cat "$folder/IN_FM2.txt"; } >"$corpus/seed_$name"
  else
    cp "$prescription" "$corpus/seed_$name"
  fi
done

# The target's own output goes to standard error, which -close_fd_mask=2
# silences; sanitizer reports and libFuzzer's lines still come through.
"$build/fuzz/fuzz_input_loaders" -max_total_time="$seconds" -max_len=20000 -timeout=10 -close_fd_mask=2 \
  -print_final_stats=1 -dict="$root/fuzz/input_loaders.dict" -artifact_prefix="$artifacts/" "$corpus"
echo "fuzz: no crash in $seconds seconds"
