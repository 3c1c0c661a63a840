# Sourced by the extra test suites (not a suite itself: tools/test-all runs
# only *.sh). What a missing tool means, and how many build jobs to use.
# A suite takes no arguments but --help and --version.
. tools/tool-common.bash
if [ "$(basename "$(dirname "$0")")" = test-suites ]; then
  _suite_script="tools/test-suites/$(basename "$0")"
  _suite_usage="usage: $_suite_script (or tools/test-all $(basename "$0" .sh))"
  answer_help_or_version "$(basename "$0" .sh)" "$_suite_usage" "$_suite_script" "$@"
  [ "$#" -eq 0 ] || wrong_call "$(basename "$0" .sh)" "$_suite_usage" "unexpected argument \"$1\""
fi

# The exit status of a suite that did not run (as Automake's test harness
# has it): tools/test-all counts it as skipped, neither passed nor failed.
SUITE_SKIPPED=77

# True under CI: CI set to anything but "false" or "0".
under_ci() { [ -n "${CI:-}" ] && [ "${CI}" != false ] && [ "${CI}" != 0 ]; }

# suite_missing SUITE REASON: without the suite's tools it is skipped (exit
# status 77) with one line saying why, except under CI, where that is a
# failure.
suite_missing() {
  if under_ci; then
    echo "$1: $2; it is required under CI" >&2
    exit 1
  fi
  echo "$1: skipped, $2"
  exit "$SUITE_SKIPPED"
}

# Build and test jobs: LENS_JOBS when set, else the machine's cores, but no
# more than one job per 1.5 GB of available memory (a compiler or a
# sanitized test can take that much), and at least one.
suite_jobs() {
  if [ -n "${LENS_JOBS:-}" ]; then
    echo "$LENS_JOBS"
    return
  fi
  local jobs memory_kb by_memory
  jobs=$(nproc 2>/dev/null || echo 2)
  memory_kb=$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo 2>/dev/null || true)
  if [ -n "$memory_kb" ]; then
    by_memory=$((memory_kb / (1536 * 1024)))
    [ "$by_memory" -lt "$jobs" ] && jobs=$by_memory
  fi
  [ "$jobs" -lt 1 ] && jobs=1
  echo "$jobs"
}
