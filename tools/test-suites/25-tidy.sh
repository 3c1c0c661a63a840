#!/usr/bin/env bash
# clang-tidy with the checks of .clang-tidy (the ones that find real faults)
# on every C++ source of the project, through tools/check-tidy. Without
# clang-tidy the suite is skipped, except under CI, where it fails.
set -euo pipefail
cd "$(dirname "$0")/../.."
. tools/test-suites/suite-common.bash

command -v clang-tidy >/dev/null 2>&1 || suite_missing tidy "clang-tidy is not installed (package clang-tidy)"
LENS_JOBS=$(suite_jobs) tools/check-tidy
