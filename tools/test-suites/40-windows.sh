#!/usr/bin/env bash
# The Windows build: cross-compiles every executable and test program with
# mingw-w64 (cmake/mingw-w64-x86_64.cmake), runs the whole CTest suite under
# wine, and then checks that the Windows build writes the same bytes as the
# Linux build:
#   - every bundled example and every reference case through lens-run (Linux)
#     and lens-run.exe (wine), reports compared byte for byte, and the
#     pictures that lens-plot draws of them likewise;
#   - tests/windows/portability_probe.cpp on both builds: the math functions,
#     the cell conversions and the number formats, compared line by line;
#   - the executables import nothing but Windows' own DLLs, and call no
#     inexact math function of the Windows C runtime.
# Installs nothing: the packages are listed in .ci/packages/windows.txt.
# Without the cross compiler, wine or the sources it needs the suite is
# skipped, except under CI (CI=true), where it fails.
set -euo pipefail
cd "$(dirname "$0")/../.."
. tools/test-suites/suite-common.bash
root=$(pwd)
jobs=$(suite_jobs)
missing() { suite_missing windows "$1"; }

cross=x86_64-w64-mingw32-g++-posix
command -v "$cross" >/dev/null 2>&1 || missing "$cross is not installed (package g++-mingw-w64-x86-64-posix)"
wine=""
for candidate in /usr/lib/wine/wine64 "$(command -v wine64 2>/dev/null || true)"; do
  [ -n "$candidate" ] && [ -x "$candidate" ] && { wine=$candidate; break; }
done
[ -n "$wine" ] || missing "wine64 is not installed (package wine64)"
wineserver=""
for candidate in "$(dirname "$wine")/wineserver64" "$(dirname "$wine")/wineserver" "$(command -v wineserver 2>/dev/null || true)"; do
  [ -n "$candidate" ] && [ -x "$candidate" ] && { wineserver=$candidate; break; }
done
[ -n "$wineserver" ] || missing "wineserver is not installed (package wine64)"
[ -f /usr/src/googletest/CMakeLists.txt ] || missing "the GoogleTest sources are not installed (package googletest)"
compgen -G "/usr/src/glibc/glibc-*.tar.xz" >/dev/null || missing "the GNU C library's sources are not installed (package glibc-source)"

golden="$root/tests/reference"
linux_build="$root/build-linux-ref"
windows_build="$root/build-win"
work=$(mktemp -d /tmp/lens-windows.XXXXXX)

# A private wine prefix. Wine leaves background processes that hold pipes
# open: the server starts persistent, the prefix is made once with every
# standard stream detached, and the server is stopped at the end, so that
# neither the build (which lists the tests under wine) nor CTest waits on them.
export WINEPREFIX="$work/wine-prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The tests' scratch folders, on the drive that wine maps to "/".
export LENS_TEST_TMPDIR="$work/scratch"
mkdir -p "$WINEPREFIX" "$LENS_TEST_TMPDIR"
cleanup() {
  "$wineserver" -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
"$wineserver" -p </dev/null >/dev/null 2>&1
"$wine" cmd /c exit </dev/null >/dev/null 2>&1 || true

passed=0
failed=0
step() {
  local name=$1
  shift
  echo "--- windows: $name"
  if "$@"; then
    passed=$((passed + 1))
  else
    echo "--- windows: FAILED: $name"
    failed=$((failed + 1))
  fi
}

plot=false
[ -f "$root/plot/CMakeLists.txt" ] && plot=true

# The core's libraries of a build, one per folder (cmake/layer-table.cmake).
core_archives() {
  local folder
  for folder in platform numerics optics input reports optimise control; do
    echo "$1/$folder/liblens_$folder.a"
  done
}

build_linux() {
  local targets=(lens-run lens_control)
  $plot && targets+=(lens-plot)
  cmake -S "$root" -B "$linux_build" -DCMAKE_BUILD_TYPE=Release -DLENS_BUILD_BENCH=OFF >/dev/null &&
    cmake --build "$linux_build" -j "$jobs" --target "${targets[@]}"
}

build_windows() {
  cmake -S "$root" -B "$windows_build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DLENS_BUILD_TESTS=ON -DLENS_BUILD_BENCH=OFF >/dev/null &&
    cmake --build "$windows_build" -j "$jobs"
}

# Every inexact math function that the engine and the plot tool call must be
# one of those compiled from the C library's sources: any other would come
# from the Windows C runtime, and its last bits would differ.
math_covered() {
  local archives=($(core_archives "$windows_build")) used unknown
  $plot && archives+=("$windows_build"/plot/*.a)
  archives+=("$windows_build"/glass/*.a "$windows_build"/paraxial/*.a "$windows_build"/zmx/*.a "$windows_build"/image/*.a)
  used=$(x86_64-w64-mingw32-nm -u "${archives[@]}" 2>/dev/null | awk '{print $2}' | sort -u)
  unknown=$(echo "$used" | grep -E '^(exp|exp2|exp10|expm1|log2|log1p|logb|cbrt|sinh|cosh|tanh|asinh|acosh|atanh|erf|erfc|tgamma|lgamma|j0|j1|jn|y0|y1|yn|fma|remainder|remquo|sqrtl|powl|sinl|cosl)[fl]?$|^(sin|cos|tan|asin|acos|atan|atan2|hypot|pow|log|log10|sincos)[fl]$' || true)
  echo "math functions called: $(echo "$used" | grep -E '^(sin|cos|sincos|tan|asin|acos|atan|atan2|hypot|pow|log|log10|sqrt|floor|ceil|round|lround|trunc|frexp|ldexp|fabs|fmod)$' | tr '\n' ' ')"
  if [ -n "$unknown" ]; then
    echo "called but not compiled from the C library's sources (add them to cmake/glibc-math.cmake): $unknown" >&2
    return 1
  fi
}

run_ctest() {
  # A test gets a second try: wine now and then fails to start a process
  # under load (a real failure fails twice, and both tries are shown).
  ctest --test-dir "$windows_build" -j "$jobs" --output-on-failure --timeout 900 --repeat until-pass:2 </dev/null
}

# Only Windows' own DLLs: the executables are single files.
self_contained() {
  local ok=0 exe imports
  for exe in "$windows_build"/lens-{engine,run,plot,import,info}.exe; do
    [ -e "$exe" ] || continue
    imports=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u | tr '\n' ' ')
    echo "$(basename "$exe"): $imports"
    for dll in $imports; do
      case "$dll" in
        kernel32.dll | msvcrt.dll | user32.dll | advapi32.dll | shell32.dll | ws2_32.dll) ;;
        *) echo "$(basename "$exe") needs $dll, which a plain Windows machine lacks" >&2; ok=1 ;;
      esac
    done
  done
  [ -e "$windows_build/lens-engine.exe" ] && [ -e "$windows_build/lens-run.exe" ] || { echo "executables missing" >&2; return 1; }
  return $ok
}

# Every case that one command "1" serves: the bundled examples and the
# reference cases (the sequences are run by the engine tests under wine).
same_reports() {
  local bad=0 count=0 pictures=0 case_dir name linux_dir windows_dir picture other
  local cases=("$root"/examples/*/)
  [ -d "$golden" ] || { echo "no reference cases at $golden" >&2; return 1; }
  cases+=("$golden"/*/)
  for case_dir in "${cases[@]}"; do
    [ -f "$case_dir/IN_FM.txt" ] || continue
    name=$(basename "$(dirname "$case_dir")")-$(basename "$case_dir")
    linux_dir="$work/reports/linux/$name"
    windows_dir="$work/reports/windows/$name"
    mkdir -p "$linux_dir" "$windows_dir"
    for sheet in IN_FM.txt IN_FM2.txt; do
      [ -f "$case_dir/$sheet" ] && cp "$case_dir/$sheet" "$linux_dir/" && cp "$case_dir/$sheet" "$windows_dir/"
    done
    # lens-run exits 4 when the case writes no report (a job outside 1..6):
    # both builds must say the same.
    local linux_status=0 windows_status=0
    "$linux_build/lens-run" "$linux_dir" 2>"$linux_dir.stderr" || linux_status=$?
    "$wine" "$windows_build/lens-run.exe" "$windows_dir" </dev/null 2>"$windows_dir.stderr" || windows_status=$?
    case "$linux_status" in 0 | 4) ;; *) echo "$name: lens-run failed ($linux_status)" >&2; bad=1 ;; esac
    if [ "$windows_status" != "$linux_status" ]; then
      echo "$name: lens-run.exe exits $windows_status, lens-run $linux_status" >&2
      bad=1
    fi
    count=$((count + 1))
    if [ -e "$linux_dir/OUT_M.xls" ] || [ -e "$windows_dir/OUT_M.xls" ]; then
      if ! cmp "$linux_dir/OUT_M.xls" "$windows_dir/OUT_M.xls"; then
        echo "$name: the Windows report differs from the Linux report:" >&2
        diff <(tr -d '\r' <"$linux_dir/OUT_M.xls" | iconv -f SHIFT_JIS -t UTF-8 2>/dev/null || cat "$linux_dir/OUT_M.xls") \
          <(tr -d '\r' <"$windows_dir/OUT_M.xls" | iconv -f SHIFT_JIS -t UTF-8 2>/dev/null || cat "$windows_dir/OUT_M.xls") |
          head -20 >&2 || true
        bad=1
      fi
    fi
    if $plot && [ -e "$linux_dir/OUT_M.xls" ] && [ -s "$linux_dir/OUT_M.xls" ]; then
      # Every case with a report is one lens-plot draws: a failure of either
      # build is a failure of the suite, with its message.
      if ! "$linux_build/lens-plot" "$linux_dir" >/dev/null 2>"$linux_dir.plot-stderr"; then
        echo "$name: lens-plot failed: $(cat "$linux_dir.plot-stderr")" >&2
        bad=1
      fi
      if ! "$wine" "$windows_build/lens-plot.exe" "$windows_dir" </dev/null >/dev/null 2>"$windows_dir.plot-stderr"; then
        echo "$name: lens-plot.exe failed: $(tr -d '\r' <"$windows_dir.plot-stderr")" >&2
        bad=1
      fi
      for picture in "$linux_dir"/*.svg "$windows_dir"/*.svg; do
        [ -e "$picture" ] || continue
        other="$linux_dir/$(basename "$picture")"
        [ "$picture" = "$other" ] && other="$windows_dir/$(basename "$picture")"
        if ! cmp -s "$picture" "$other"; then
          echo "$name: $(basename "$picture") differs between the builds (or is missing in one)" >&2
          bad=1
        fi
      done
      pictures=$((pictures + $(ls "$windows_dir"/*.svg 2>/dev/null | wc -l)))
    fi
    if ! diff -q <(tr -d '\r' <"$linux_dir.stderr") <(tr -d '\r' <"$windows_dir.stderr") >/dev/null; then
      echo "$name: the standard error lines differ:" >&2
      diff <(tr -d '\r' <"$linux_dir.stderr") <(tr -d '\r' <"$windows_dir.stderr") | head -10 >&2 || true
      bad=1
    fi
  done
  echo "$count cases through both builds, $pictures pictures compared"
  [ "$count" -gt 0 ] && [ "$bad" -eq 0 ]
}

# The math functions, the cell conversions and the number formats.
same_conversions() {
  local probe="$root/tests/windows/portability_probe.cpp" sheets=()
  local flags=(-std=c++17 -O2 -ffp-contract=off -fno-fast-math -I"$root")
  g++ "${flags[@]}" "$probe" -Wl,--start-group $(core_archives "$linux_build") -Wl,--end-group -lpthread -o "$work/probe-linux" || return 1
  "$cross" "${flags[@]}" -D__USE_MINGW_ANSI_STDIO=1 -static "$probe" -Wl,--start-group $(core_archives "$windows_build") -Wl,--end-group \
    "$windows_build/liblens_glibc_math.a" -o "$work/probe-windows.exe" || return 1
  for sheet in "$root"/examples/*/IN_FM*.txt "$golden"/*/IN_FM*.txt "$golden"/*/*/IN_FM*.txt; do
    [ -f "$sheet" ] && sheets+=("$sheet")
  done
  "$work/probe-linux" "$work/probe-linux.txt" "${sheets[@]}" || return 1
  "$wine" "$work/probe-windows.exe" "$work/probe-windows.txt" "${sheets[@]}" </dev/null || return 1
  grep -v '^raw ' "$work/probe-linux.txt" >"$work/engine-linux.txt"
  grep -v '^raw ' "$work/probe-windows.txt" >"$work/engine-windows.txt"
  echo "$(wc -l <"$work/engine-linux.txt") lines compared (math hashes, cell values, number formats)"
  if ! cmp -s "$work/engine-linux.txt" "$work/engine-windows.txt"; then
    echo "the Windows build converts differently from the Linux build (< Linux, > Windows):" >&2
    diff "$work/engine-linux.txt" "$work/engine-windows.txt" | head -30 >&2 || true
    local block
    block=$(diff "$work/engine-linux.txt" "$work/engine-windows.txt" | sed -n 's/^< math .* block \([0-9]*\) .*/\1/p' | head -1)
    if [ -n "$block" ]; then
      "$work/probe-linux" --math-block "$block" "$work/block-linux.txt"
      "$wine" "$work/probe-windows.exe" --math-block "$block" "$work/block-windows.txt" </dev/null
      echo "math block $block, input by input:" >&2
      diff "$work/block-linux.txt" "$work/block-windows.txt" | head -20 >&2 || true
    fi
    return 1
  fi
  # The C library's own readings and spellings, which the engine does not use
  # directly (it skips white space, settles an empty reading and spells the
  # non-finite values itself): shown for information.
  if ! diff -q <(grep '^raw ' "$work/probe-linux.txt") <(grep '^raw ' "$work/probe-windows.txt") >/dev/null; then
    echo "note: the C runtimes themselves differ here (not used by the engine as such; < Linux, > Windows):"
    diff <(grep '^raw ' "$work/probe-linux.txt") <(grep '^raw ' "$work/probe-windows.txt") | head -12 || true
  fi
}

# The math functions' SSE2 variant, which machines without FMA use. Where this
# machine has FMA, the Linux C library is made to choose its SSE2 variant and
# the Windows build is told to use its own.
same_sse2_math() {
  if ! grep -qw fma /proc/cpuinfo || ! grep -qw avx2 /proc/cpuinfo; then
    echo "this processor has no FMA with AVX2: the comparison above used the SSE2 variant"
    return 0
  fi
  GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA "$work/probe-linux" --math-only "$work/sse2-linux.txt" || return 1
  "$wine" "$work/probe-windows.exe" --math-only --sse2 "$work/sse2-windows.txt" </dev/null || return 1
  grep '^math ' "$work/probe-linux.txt" >"$work/fma-linux.txt"
  if cmp -s "$work/fma-linux.txt" "$work/sse2-linux.txt"; then
    echo "GLIBC_TUNABLES did not change the Linux C library's choice: cannot compare the SSE2 variant" >&2
    return 1
  fi
  if ! cmp -s "$work/sse2-linux.txt" "$work/sse2-windows.txt"; then
    echo "the SSE2 variant of the Windows math functions differs from the Linux C library's:" >&2
    diff "$work/sse2-linux.txt" "$work/sse2-windows.txt" | head -20 >&2 || true
    return 1
  fi
  echo "$(wc -l <"$work/sse2-linux.txt") math hashes equal"
}

step "Linux reference build" build_linux
step "Windows cross build" build_windows
if [ "$failed" -eq 0 ]; then
  step "self-contained executables" self_contained
  step "math functions all from the C library's sources" math_covered
  step "CTest under wine" run_ctest
  step "reports equal to the Linux build's" same_reports
  step "conversions equal to the Linux build's" same_conversions &&
    step "math functions equal in their SSE2 variant" same_sse2_math
fi
# --- lens-import and lens-info ------------------------------------------------
# Every sample lens file through lens-import (Linux) and lens-import.exe
# (wine), then lens-info --tsv and its table on each result and on every
# example: the sheets, the printed lines and the exit statuses must be the
# same bytes on both builds (the tools read and print in binary mode).
same_import_tools() {
  cmake --build "$linux_build" -j "$jobs" --target lens-import lens-info >/dev/null || return 1
  local tools="$work/import-tools" count=0 input name build folder
  # tool BUILD NAME OUTPUT ARGUMENT...: runs in the current folder; the
  # output, the error lines and the exit status go to OUTPUT.{out,err,status}.
  tool() {
    local build=$1 name=$2 output=$3 status=0
    shift 3
    if [ "$build" = linux ]; then
      "$linux_build/$name" "$@" >"$output.out" 2>"$output.err" || status=$?
    else
      "$wine" "$windows_build/$name.exe" "$@" </dev/null >"$output.out" 2>"$output.err" || status=$?
    fi
    echo "$status" >"$output.status"
  }
  for input in "$root"/tests/zmx/samples/*.zmx "$root"/examples/*/IN_FM.txt; do
    name=$(basename "$(dirname "$input")")-$(basename "$input")
    for build in linux windows; do
      folder="$tools/$build/$name"
      mkdir -p "$folder"
      (
        cd "$folder"
        case "$input" in
          *.zmx) tool "$build" lens-import import "$input" . ;;
          *) cp "$input" IN_FM.txt ;;
        esac
        tool "$build" lens-info info-tsv --tsv .
        tool "$build" lens-info info-table .
      )
    done
    count=$((count + 1))
  done
  echo "$count inputs through lens-import and lens-info on both builds"
  if ! diff -r "$tools/linux" "$tools/windows" >"$work/import-tools.diff"; then
    echo "lens-import or lens-info writes other bytes on Windows:" >&2
    head -20 "$work/import-tools.diff" >&2
    return 1
  fi
}
if [ "$failed" -eq 0 ]; then
  step "lens-import and lens-info equal to the Linux build's" same_import_tools
fi
# --- end of lens-import and lens-info -------------------------------------------

echo "windows: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
