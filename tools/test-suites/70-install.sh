#!/usr/bin/env bash
# Install: `cmake --install build --prefix P` into a temporary prefix must
# give the tools in P/bin (each answering --version and --help), a man page
# per tool in P/share/man/man1 (checked by man when it is there), and the
# workbook, the examples, the glass table and the documents in
# P/share/lens-engine; the installed tools, run outside the clone on the
# installed examples, must write the same report as the built ones, and
# name no path of the clone. Then
# `cpack -G DEB` builds the Debian package, which `dpkg -i` installs under
# /usr and `dpkg -r` removes again, leaving none of its files.
#
# The package part needs root and dpkg; without them it is skipped, except
# under CI, where that is a failure. When a package lens-engine is
# installed already, the package part is left out, so as not to replace it.
# The work files are removed after a pass and kept after a failure.
set -euo pipefail
cd "$(dirname "$0")/../.."
. tools/test-suites/suite-common.bash
root=$(pwd)
jobs=$(suite_jobs)
build="$root/build"

cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j "$jobs" >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/lens-install.XXXXXX")
prefix="$work/prefix"
failures=0
fail() {
  echo "install: $*" >&2
  failures=$((failures + 1))
}

cmake --install "$build" --prefix "$prefix" >"$work/install.log"
share="$prefix/share/lens-engine"
# Every installed tool is checked; these must be among them.
tools=()
for tool in "$prefix"/bin/*; do tools+=("$(basename "$tool")"); done
for tool in lens-engine lens-run lens-plot lens-info lens-import; do
  [ -x "$prefix/bin/$tool" ] || fail "cmake --install did not install $tool"
done
for file in bin/lens-engine share/lens-engine/lens-workbook.fods share/lens-engine/examples/triplet/IN_FM.txt \
  share/lens-engine/glass/glasses.tsv share/lens-engine/README.md share/lens-engine/docs/design.md; do
  [ -e "$prefix/$file" ] || fail "cmake --install did not write $file"
done
version=$(sed -n 's/^project(lens_engine VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

# check_tools BIN MAN: every tool of BIN answers --version and --help and
# has its man page in MAN; every tool there is one of the project's.
check_tools() {
  local bin=$1 man=$2 tool
  for tool in "${tools[@]}"; do
    [ -x "$bin/$tool" ] || { fail "$bin/$tool is missing"; continue; }
    "$bin/$tool" --version | grep -q "^$tool $version" || fail "$tool --version does not say $tool $version"
    "$bin/$tool" --help | head -n 1 | grep -q "^usage: $tool" || fail "$tool --help does not start with its usage"
    [ -f "$man/$tool.1" ] || { fail "no man page $man/$tool.1"; continue; }
    if command -v man >/dev/null 2>&1; then
      local said
      said=$(MANWIDTH=80 man -l "$man/$tool.1" 2>&1 >/dev/null) || fail "man cannot show $tool.1"
      [ -z "$said" ] || fail "man warns about $tool.1: $said"
      MANWIDTH=80 man -l "$man/$tool.1" 2>/dev/null | grep -q "^SYNOPSIS" || fail "$tool.1 has no SYNOPSIS"
    fi
  done
}

# same_reports BIN: the installed examples run through BIN's lens-run and
# lens-plot, in a folder outside the clone, give the reports of the build.
same_reports() {
  local bin=$1 examples=$2 example name
  for example in "$examples"/*/; do
    name=$(basename "$example")
    [ -f "$example/IN_FM.txt" ] || continue
    rm -rf "$work/run-$name" "$work/build-$name"
    cp -r "$example" "$work/run-$name"
    cp -r "$example" "$work/build-$name"
    (cd "$work" && "$bin/lens-run" "run-$name" 2>"$work/run-$name.err") || fail "installed lens-run failed on $name"
    "$build/lens-run" "$work/build-$name" 2>"$work/build-$name.err" || fail "built lens-run failed on $name"
    cmp -s "$work/run-$name/OUT_M.xls" "$work/build-$name/OUT_M.xls" ||
      fail "$name: the installed lens-run writes another report than the built one"
    "$bin/lens-plot" "$work/run-$name" >/dev/null || fail "installed lens-plot failed on $name"
  done
  "$bin/lens-info" "$work/run-triplet" >/dev/null || fail "installed lens-info failed on the triplet"
  # lens-import finds its glasses in the table compiled into it.
  "$bin/lens-import" "$root/tests/zmx/samples/lens1.zmx" "$work/imported" >/dev/null ||
    fail "installed lens-import failed on lens1.zmx"
}

check_tools "$prefix/bin" "$prefix/share/man/man1"
# Nothing of the installed tree points back into the clone or its build:
# the tools find what they need (the glass table is compiled in) wherever
# they are installed.
for file in "$prefix"/bin/*; do
  if grep -q -a -F "$root" "$file"; then fail "$(basename "$file") names a path in the clone ($root)"; fi
done
same_reports "$prefix/bin" "$share/examples"
echo "install: cmake --install wrote $(find "$prefix" -type f | wc -l) files; the installed tools work"

package_part() {
  if [ "$(id -u)" -ne 0 ] || ! command -v dpkg >/dev/null 2>&1; then
    suite_missing install "the package part needs root and dpkg"
  fi
  if dpkg-query -W -f='${Status}' lens-engine 2>/dev/null | grep -q 'install ok installed'; then
    echo "install: a package lens-engine is installed on this machine already; the package part is left out"
    return 0
  fi
  (cd "$build" && cpack -G DEB >"$work/cpack.log" 2>&1) || { fail "cpack -G DEB failed (see $work/cpack.log)"; return; }
  local deb
  deb=$(ls "$build"/lens-engine_"$version"_*.deb | head -n 1)
  # Whatever happens below, the package this suite installed is removed.
  trap 'dpkg -r lens-engine >/dev/null 2>&1 || true' EXIT
  dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || { fail "dpkg -i $deb failed (see $work/dpkg.log)"; return; }
  check_tools /usr/bin /usr/share/man/man1
  same_reports /usr/bin /usr/share/lens-engine/examples
  local files
  files=$(dpkg -L lens-engine | while read -r f; do [ -f "$f" ] && echo "$f"; done)
  dpkg -r lens-engine >>"$work/dpkg.log" 2>&1 || fail "dpkg -r lens-engine failed (see $work/dpkg.log)"
  local left
  left=$(for f in $files; do [ -e "$f" ] && echo "$f"; done || true)
  [ -z "$left" ] || fail "dpkg -r left files behind: $left"
  [ ! -e /usr/share/lens-engine ] || fail "dpkg -r left /usr/share/lens-engine behind"
  trap - EXIT
  echo "install: $(basename "$deb") installs $(echo "$files" | wc -l) files and removes them again"
}
package_part

if [ "$failures" -gt 0 ]; then
  echo "install: $failures failures; the work files are kept in $work"
  exit 1
fi
rm -rf "$work"
