#!/usr/bin/env bash
# The workbook front end (frontend/lens-workbook.fods), headless: one
# LibreOffice opens copies of the workbook and runs its Basic macros on
# every example and every reference case, the shipped triplet with its
# charts, one session of consecutive Runs with Accept (every chart's data
# against the report after each), the sheets Layout, Image and Fields, the
# glass catalogue and the failure cases (tests/frontend/test_workbook.py). Needs soffice (libreoffice-calc) and
# Debian's python3-uno for /usr/bin/python3; skipped without them, except
# under CI, where that is a failure.
#
# LENS_ENGINE and LENS_RUN name the programs to use (default: build/,
# built when missing); lens-plot, lens-import, lens-image and lens-info are taken from
# beside lens-run. The work files are removed after a pass and kept
# after a failure.
set -euo pipefail
cd "$(dirname "$0")/../.."

. tools/test-suites/suite-common.bash

python=/usr/bin/python3
missing=()
command -v soffice >/dev/null 2>&1 || missing+=(soffice)
{ [ -x "$python" ] && "$python" -c 'import uno' >/dev/null 2>&1; } || missing+=(python3-uno)
if [ "${#missing[@]}" -gt 0 ]; then
  suite_missing 60-frontend "${missing[*]} not installed (apt-get install --no-install-recommends libreoffice-calc python3-uno; see .ci/packages/frontend.txt)"
fi

engine=${LENS_ENGINE:-build/lens-engine}
lens_run=${LENS_RUN:-build/lens-run}
tools_dir=$(dirname "$lens_run")
if [ ! -x "$engine" ] || [ ! -x "$lens_run" ] || [ ! -x "$tools_dir/lens-plot" ] || [ ! -x "$tools_dir/lens-import" ] ||
  [ ! -x "$tools_dir/lens-image" ] || [ ! -x "$tools_dir/lens-info" ]; then
  jobs=$(suite_jobs)
  cmake -S . -B build >/dev/null
  cmake --build build -j "$jobs" --target lens-engine lens-run lens-plot lens-import lens-image lens-info >/dev/null
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/lens-frontend.XXXXXX")
if "$python" tests/frontend/test_workbook.py --engine "$engine" --lens-run "$lens_run" --work "$work"; then
  rm -rf "$work"
else
  echo "60-frontend: the files of the failed run are kept in $work"
  exit 1
fi
