#!/usr/bin/env bash
# ThreadSanitizer on the threaded jobs: the worker pool, the parallel and
# lockstep paths of jobs 1 and 4 and the threaded optimisation steps, built
# with -fsanitize=thread (LENS_SANITIZE_THREAD=ON) in build-tsan/. Their
# test programs run whole: test_platform (the worker pool), test_reports
# (every reference case on every path, through a lens-run that is built
# with ThreadSanitizer too) and test_optimise. A data race or a lock-order
# inversion, in the test program or in a lens-run it starts, fails the
# suite. Needs nothing beyond the build's packages.
set -euo pipefail
cd "$(dirname "$0")/../.."
. tools/test-suites/suite-common.bash
root=$(pwd)
build="$root/build-tsan"
jobs=$(suite_jobs)
programs=(test_platform test_reports test_optimise)

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DLENS_SANITIZE_THREAD=ON -DLENS_BUILD_TESTS=ON \
  -DLENS_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target "${programs[@]}" >/dev/null

# A report ends the process with status 66 (a lens-run under a test then
# fails that test); the report itself goes to standard error, into the log.
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1"
logs="$build/tsan-logs"
mkdir -p "$logs"
failed=0
for program in "${programs[@]}"; do
  start=$SECONDS
  if (cd "$build" && "$build/tests/$program" --gtest_brief=1) >"$logs/$program.log" 2>&1; then
    echo "threads: $program clean under ThreadSanitizer ($((SECONDS - start)) s)"
  else
    echo "threads: $program FAILED under ThreadSanitizer; the reports and failures (all of it in $logs/$program.log):"
    grep -E -A30 'WARNING: ThreadSanitizer|FAILED|Failure' "$logs/$program.log" | head -n 200
    failed=1
  fi
done
exit "$failed"
