#!/usr/bin/env bash
# The working tree needs nothing outside itself: its files (as git lists
# them: tracked and new, ignored ones left out, with their contents as they
# are now) are copied into a fresh temporary folder with nothing beside them,
# configured, built from nothing and tested there with CTest. A test or a
# build step that reads a file outside the clone, or from the tree's own
# build folders, fails here.
#
# Without git or outside a git working tree the suite is skipped, except
# under CI, where it fails. The copy is removed after a pass and kept after a
# failure.
set -euo pipefail
cd "$(dirname "$0")/../.."
. tools/test-suites/suite-common.bash
missing() { suite_missing clean-clone "$1"; }

command -v git >/dev/null 2>&1 || missing "git is not installed (package git)"
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || missing "$(pwd) is not a git working tree"
jobs=$(suite_jobs)

work=$(mktemp -d "${TMPDIR:-/tmp}/lens-clean-clone.XXXXXX")
clone="$work/lens-engine"
mkdir "$clone"
# Files deleted from the working tree but not yet from the index are left
# out, as a commit of the tree would leave them.
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' file; do
    if [ -e "$file" ] || [ -L "$file" ]; then printf '%s\0' "$file"; fi
  done |
  tar --null -T - -cf - | tar -xf - -C "$clone"
echo "clean-clone: $(find "$clone" -type f | wc -l) files copied to $clone"

status=0
{
  cmake -S "$clone" -B "$clone/build" -DCMAKE_BUILD_TYPE=Release -DLENS_BUILD_TESTS=ON -DLENS_BUILD_BENCH=OFF &&
    cmake --build "$clone/build" -j "$jobs" &&
    ctest --test-dir "$clone/build" -j "$jobs" --output-on-failure --timeout 900
} || status=$?

if [ "$status" -ne 0 ]; then
  echo "clean-clone: FAILED in the copy; it is kept in $work"
  exit 1
fi
rm -rf "$work"
echo "clean-clone: the copy configures, builds and passes CTest"
