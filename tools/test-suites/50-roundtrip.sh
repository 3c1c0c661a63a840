#!/usr/bin/env bash
# Spreadsheet round trip: the workbook templates of examples/templates/ are
# saved as the engine's input files through LibreOffice (headless, text
# export), every job runs through lens-run, and every report is opened in
# LibreOffice as the front end opens it and read back cell by cell
# (tests/roundtrip/roundtrip.py). Needs soffice (libreoffice-calc) and
# python3; skipped without them, except under CI, where that is a failure.
#
# LENS_RUN names the lens-run to use (default: build/lens-run, built when
# missing). The work files are removed after a pass and kept after a failure.
set -euo pipefail
cd "$(dirname "$0")/../.."

. tools/test-suites/suite-common.bash

missing=()
command -v soffice >/dev/null 2>&1 || missing+=(soffice)
command -v python3 >/dev/null 2>&1 || missing+=(python3)
if [ "${#missing[@]}" -gt 0 ]; then
  suite_missing 50-roundtrip "${missing[*]} not installed (apt-get install --no-install-recommends libreoffice-calc python3; see .ci/packages/spreadsheet.txt)"
fi

lens_run=${LENS_RUN:-build/lens-run}
if [ ! -x "$lens_run" ]; then
  jobs=$(suite_jobs)
  cmake -S . -B build >/dev/null
  cmake --build build -j "$jobs" --target lens-run >/dev/null
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/lens-roundtrip.XXXXXX")
if python3 tests/roundtrip/roundtrip.py --lens-run "$lens_run" --work "$work"; then
  rm -rf "$work"
else
  echo "50-roundtrip: the files of the failed run are kept in $work"
  exit 1
fi
