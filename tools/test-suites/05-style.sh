#!/usr/bin/env bash
# Every C++ source file keeps the house style of .clang-format (see
# tools/check-style). Without clang-format the suite is skipped, except under
# CI, where it fails.
set -euo pipefail
cd "$(dirname "$0")/../.."
. tools/test-suites/suite-common.bash

command -v clang-format >/dev/null 2>&1 || suite_missing style "clang-format is not installed (package clang-format)"
tools/check-style
echo "style: every source file is in the house style"
