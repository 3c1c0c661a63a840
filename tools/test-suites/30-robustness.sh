#!/usr/bin/env bash
# Robustness run: lens-run built with AddressSanitizer and
# UndefinedBehaviorSanitizer, driven over
#   1. the kept regression fixtures (robustness/fixtures/),
#   2. the reference cases that are one command each (tests/reference/),
#   3. a few thousand generated hostile folders (robustness/),
# each run in its own scratch folder, several at a time. A run passes when
# lens-run exits 0 (4 where the sheets call for no report) with no sanitizer
# report, prints nothing on standard output, prints on standard error
# exactly its lines for what it corrected or refused, and leaves a report
# with the line and cell structure of its job for the counts that were
# loaded.
#
# Then the command races: the real engine, a "Z" or a new "1" written at
# random moments around a job's end by in-place, truncate-then-write and
# rename writers, LENS_RACE_TRIALS (default 300) trials of each
# (tests/control/command_race_test.cpp, built in build-race/).
#
# LENS_ROBUSTNESS_COUNT (default 4000) and LENS_ROBUSTNESS_SEED (default
# 20240601) choose the generated folders; sheet i has the seed SEED + i. A
# failing generated folder is kept under build-asan/robustness-failures/ in
# fixture form, and the scratch folders of failed runs, with their reports,
# under build-asan/robustness-scratch/. `lens-robustness --write SEED DIR`
# writes any seed's folder.
set -euo pipefail
cd "$(dirname "$0")/../.."
. tools/test-suites/suite-common.bash
root=$(pwd)
build="$root/build-asan"
count=${LENS_ROBUSTNESS_COUNT:-4000}
seed=${LENS_ROBUSTNESS_SEED:-20240601}
jobs=$(suite_jobs)
missing() { suite_missing robustness "$1"; }
compiler=${CXX:-c++}
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf 'int main() { return 0; }\n' >"$probe/probe.cpp"
"$compiler" -fsanitize=address,undefined,float-cast-overflow "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1 ||
  missing "$compiler cannot link the AddressSanitizer and UndefinedBehaviorSanitizer runtimes"

# GCC's -fsanitize=undefined leaves out float-cast-overflow; a double that
# does not fit the integer it is converted to is undefined all the same.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DLENS_SANITIZE=ON -DLENS_BUILD_TESTS=OFF \
  -DLENS_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS=-fsanitize=float-cast-overflow >/dev/null
cmake --build "$build" -j "$jobs" --target lens-run lens-robustness
tool="$build/robustness/lens-robustness"

scratch="$build/robustness-scratch"
rm -rf "$scratch" "$build/robustness-failures"
failed=0
echo "robustness: regression fixtures"
fixtures=()
for fixture in "$root"/robustness/fixtures/*/; do
  if [ -e "$fixture/IN_FM.txt" ] || [ -e "$fixture/folder.txt" ]; then fixtures+=("$fixture"); fi
done
if [ "${#fixtures[@]}" -gt 0 ]; then
  "$tool" --replay "${fixtures[@]}" --jobs "$jobs" --work "$scratch" || failed=1
fi

golden="$root/tests/reference"
cases=()
for prescription in "$golden"/*/IN_FM.txt; do
  if [ -e "$prescription" ]; then cases+=("$(dirname "$prescription")"); fi
done
if [ "${#cases[@]}" -eq 0 ]; then
  echo "robustness: no reference cases in $golden" >&2
  exit 1
fi
echo "robustness: reference cases"
"$tool" --replay "${cases[@]}" --jobs "$jobs" --work "$scratch" || failed=1

echo "robustness: $count generated folders from seed $seed"
"$tool" --seed "$seed" --count "$count" --jobs "$jobs" --work "$scratch" --failures "$build/robustness-failures" ||
  failed=1

trials=${LENS_RACE_TRIALS:-300}
echo "robustness: command races, $trials trials per writer and command"
race_build="$root/build-race"
cmake -S "$root" -B "$race_build" -DCMAKE_BUILD_TYPE=Release -DLENS_BUILD_TESTS=ON -DLENS_BUILD_BENCH=OFF >/dev/null
cmake --build "$race_build" -j "$jobs" --target test_control lens-engine lens-run
LENS_RACE_TRIALS=$trials "$race_build/tests/test_control" --gtest_filter='Writers/CommandRace.*' --gtest_brief=1 ||
  failed=1

if [ "$failed" -ne 0 ]; then
  echo "robustness: FAILED (the folders of failed runs are in $scratch; generated ones also in fixture form in"
  echo "$build/robustness-failures)"
  exit 1
fi
echo "robustness: all runs passed"
