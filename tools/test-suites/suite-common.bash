# Sourced by the extra test suites (not a suite itself: tools/test-all runs
# only *.sh). What a missing tool means, and how many build jobs to use.

# True under CI: CI set to anything but "false" or "0".
under_ci() { [ -n "${CI:-}" ] && [ "${CI}" != false ] && [ "${CI}" != 0 ]; }

# suite_missing SUITE REASON: without the suite's tools it is skipped with a
# notice, except under CI, where that is a failure.
suite_missing() {
  if under_ci; then
    echo "$1: $2; it is required under CI" >&2
    exit 1
  fi
  echo "$1: skipped, $2"
  exit 0
}

# Build jobs: the machine's cores, at most 8, since the machine is shared.
suite_jobs() {
  local jobs
  jobs=$(nproc 2>/dev/null || echo 2)
  [ "$jobs" -gt 8 ] && jobs=8
  echo "$jobs"
}
