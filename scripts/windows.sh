#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-builds Tessaloom for 64-bit Windows with Debian's MinGW-w64 and runs
# what it can under Wine.
#
#   scripts/windows.sh [-j N]
#
# 1. Installs the cross compiler, Wine and NSIS from Debian (as root; otherwise
#    prints the apt-get line to run).
# 2. Builds, or reuses, the prefix of static libraries for Windows made from
#    Debian's own source packages (scripts/mingw_prefix.sh), cached under
#    ${XDG_CACHE_HOME:-~/.cache}/tessaloom-mingw.
# 3. Configures the project with cmake/mingw-w64-x86_64.cmake in build/windows
#    and builds it.
#
# The Windows port is not complete (docs/windows.md says what is missing), so
# step 3 stops with the list of what failed. Any step that fails stops the
# script with the reason and the log to read; nothing is reported as built
# that was not.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
while [ $# -gt 0 ]; do
  case $1 in
    -j) jobs=$2; shift 2 ;;
    -j*) jobs=${1#-j}; shift ;;
    *) echo "usage: scripts/windows.sh [-j N]" >&2; exit 2 ;;
  esac
done

fail() { echo "windows.sh: $*" >&2; exit 1; }
step() { printf '== %s\n' "$*"; }

triple=x86_64-w64-mingw32
toolchain=$root/cmake/mingw-w64-x86_64.cmake
build=$root/build/windows

# -- 1. Debian packages -------------------------------------------------------
packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  wine64 nsis cmake ninja-build pkg-config make dpkg-dev xz-utils bzip2 librsvg2-bin icoutils)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  [ "$(id -u)" -eq 0 ] || fail "missing Debian packages; install them with: sudo apt-get install ${missing[*]}"
  step "Installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get -o DPkg::Lock::Timeout=600 update
  apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}"
fi
command -v $triple-g++-posix >/dev/null || fail "$triple-g++-posix is not on PATH"
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
[ -x "$wine" ] || fail "no wine64 found (package wine64)"

# -- 2. The prefix of Windows libraries -------------------------------------------
prefix=$("$root/scripts/mingw_prefix.sh" -j "$jobs")
export TESSALOOM_MINGW_PREFIX=$prefix

# -- 3. The project ---------------------------------------------------------------
# The prefix first proves itself: a program using wx base and core, wxImage's
# PNG, TIFF and JPEG handlers, oneTBB and libspng, linked static and run under
# Wine.
# A build configured against another prefix (an older one, since removed)
# starts afresh.
if [ -f "$build/CMakeCache.txt" ] && ! grep -qF "$prefix" "$build/CMakeCache.txt"; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
step "Checking the prefix under Wine"
check=$build/prefix-check
rm -rf "$check/build"
mkdir -p "$check"
cat >"$check/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(prefix_check CXX)
set(CMAKE_CXX_STANDARD 17)
find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base)
include(${wxWidgets_USE_FILE})
find_package(TBB REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SPNG REQUIRED IMPORTED_TARGET spng)
add_executable(prefix_check prefix_check.cpp)
target_link_libraries(prefix_check PRIVATE ${wxWidgets_LIBRARIES} TBB::tbb PkgConfig::SPNG)
add_test(NAME prefix_check COMMAND prefix_check)
enable_testing()
EOF
cat >"$check/prefix_check.cpp" <<'EOF'
#include <spng.h>
#include <tbb/parallel_reduce.h>
#include <tbb/blocked_range.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/mstream.h>
#include <cstdio>
int main() {
  wxInitializer init;
  if (!init.IsOk()) return 1;
  wxInitAllImageHandlers();
  wxImage image(3, 2);
  image.SetRGB(1, 1, 10, 20, 30);
  for (wxBitmapType type : {wxBITMAP_TYPE_PNG, wxBITMAP_TYPE_TIFF, wxBITMAP_TYPE_JPEG}) {
    wxMemoryOutputStream out;
    if (!image.SaveFile(out, type)) return 2;
    wxMemoryInputStream in(out);
    wxImage back(in, type);
    if (!back.IsOk() || back.GetWidth() != 3) return 3;
    if (type != wxBITMAP_TYPE_JPEG && back.GetGreen(1, 1) != 20) return 3;
  }
  long sum = tbb::parallel_reduce(tbb::blocked_range<long>(0, 1000), 0L,
      [](const tbb::blocked_range<long>& r, long s) { for (long i = r.begin(); i != r.end(); ++i) s += i; return s; },
      [](long a, long b) { return a + b; });
  if (sum != 499500) return 4;
  spng_ctx* ctx = spng_ctx_new(0);
  if (!ctx) return 5;
  spng_ctx_free(ctx);
  std::printf("%s (PNG, TIFF, JPEG), oneTBB, libspng %s: ok\n", static_cast<const char*>(wxString(wxVERSION_STRING).utf8_str()), spng_version_string());
  return 0;
}
EOF
(cmake -S "$check" -B "$check/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DTESSALOOM_WINEPREFIX="$build/wine" -DCMAKE_BUILD_TYPE=Release &&
  cmake --build "$check/build" &&
  WINEPREFIX="$build/wine" WINEDEBUG=-all "$wine" wineboot --init &&
  ctest --test-dir "$check/build" --output-on-failure -V) >"$check/log" 2>&1 ||
  { tail -30 "$check/log" >&2; fail "the prefix check failed (log: $check/log)"; }
grep -ho 'wxWidgets .*: ok$' "$check/log" | head -1 | grep . || fail "the prefix check said nothing (log: $check/log)"

step "Configuring the project in $build"
rm -rf "$build/stand-ins"  # left by older versions of this script
(cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DTESSALOOM_WINEPREFIX="$build/wine" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSALOOM_BENCH=OFF) \
  >"$build/configure.log" 2>&1 ||
  { tail -30 "$build/configure.log" >&2; fail "configuring the project for Windows failed (log: $build/configure.log)"; }

step "Building the project (-j$jobs)"
if ! cmake --build "$build" -j "$jobs" -- -k 0 >"$build/build.log" 2>&1; then
  echo "Did not compile:" >&2
  grep -E '^FAILED: ' "$build/build.log" | sed -E 's/^FAILED: /  /' | sort >&2
  fail "the Windows build is not complete yet; see docs/windows.md (log: $build/build.log)"
fi

step "Running the core's tests under Wine"
ctest --test-dir "$build" -j "$jobs" --output-on-failure || fail "tests failed under Wine"

# -- 4. The command-line tool under Wine, against the Linux build ------------------
# Every output of the Windows build must equal the Linux build's byte for
# byte; the Linux tool is built here from the same tree (it needs the packages
# of scripts/deps.sh).
step "Building the Linux command-line tool to compare with"
native=$build/linux
(cmake -S "$root" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSALOOM_TESTS=OFF \
  -DTESSALOOM_BENCH=OFF && cmake --build "$native" -j "$jobs" --target tessaloom-cli) >"$native.log" 2>&1 ||
  { tail -30 "$native.log" >&2; fail "building the Linux tool failed (log: $native.log)"; }

step "Running tessaloom-cli.exe under Wine"
work=$(mktemp -d "${TMPDIR:-/tmp}/tessaloom-wine-cli.XXXXXX")
trap 'rm -rf "$work"' EXIT
started=$SECONDS
wine_cli() { WINEPREFIX="$build/wine" WINEDEBUG=-all "$wine" "$build/tessaloom-cli.exe" "$@"; }
linux_cli() { "$native/tessaloom-cli" "$@"; }
check() { # WHAT CONDITION...: one check of the stage
  local what=$1; shift
  if "$@"; then echo "   ok: $what"; else fail "under Wine: $what"; fi
}

out=$(wine_cli --version | tr -d '\r')
check "--version says what the Linux build says" [ "$out" = "$(linux_cli --version)" ]
status=0
err=$(CREATURES_CPUCHECK_FORCE_FAIL=1 wine_cli --version 2>&1 >/dev/null) || status=$?
check "the forced processor check refuses with exit status 1" [ "$status" -eq 1 ]
check "the refusal names the processor it needs" grep -q "needs a processor with AVX2" <<<"$err"

# Two small pictures of different sizes (PPM: a header and the pixels), the
# same inputs in a folder for each build.
picture() { # FILE WIDTH HEIGHT SEED
  local i
  {
    printf 'P6\n%d %d\n255\n' "$2" "$3"
    for ((i = 0; i < $2 * $3; i++)); do
      printf "\\$(printf %03o $(((i * 4 + $4) % 256)))\\$(printf %03o $(((255 - i * 3) % 256)))\\$(printf %03o $(((i * 7 + $4) % 256)))"
    done
  } >"$1"
}
mkdir -p "$work/linux" "$work/windows"
picture "$work/linux/a.ppm" 9 7 0
picture "$work/linux/b.ppm" 5 11 99
cp "$work/linux/"*.ppm "$work/windows/"

# Each command runs in both folders; its exit status, standard output and
# standard error (line ends made Unix ones) go beside the files it writes.
runs=0
both() {
  runs=$((runs + 1))
  local status
  status=0; (cd "$work/linux" && linux_cli "$@" >"run$runs.out" 2>"run$runs.err") || status=$?
  echo "$status" >>"$work/linux/run$runs.out"
  status=0
  (cd "$work/windows" && wine_cli "$@" >"run$runs.out" 2>"run$runs.err") || status=$?
  sed -i 's/\r$//' "$work/windows/run$runs.out" "$work/windows/run$runs.err"
  echo "$status" >>"$work/windows/run$runs.out"
}
both convert a.ppm b.ppm -o sprite.c16
both convert a.ppm b.ppm -o sprite555.s16 --pixel-format 555
both convert a.ppm b.ppm -o sprite.s16
both convert a.ppm b.ppm -o sprite.s32
both convert a.ppm b.ppm -o sprite.spr
both convert a.ppm b.ppm -o sheet.bmp
both convert a.ppm -o background.blk
both convert a.ppm -o background.blk32
both convert sprite.c16 -o back.s32
both info sprite.c16 sprite.s16 sprite.s32 sprite.spr sheet.bmp
both export sprite.c16 frames
both export sprite.c16 --gif sprite.gif
both export sprite.c16 --sheet sheet.png
both tint sprite.c16 -o tinted.c16 --values 160 96 200 100 40
both transform sprite.s32 -o flipped.s32 --flip-h
both transform sprite.c16 -o turned.c16 --rotate 90
# And two that fail, with their messages.
both info missing.c16
both convert a.ppm b.ppm -o two-frames.blk
check "$runs commands give the Linux build's exit status, messages and files, byte for byte" \
  diff -r "$work/linux" "$work/windows"
succeeded=$(for f in "$work"/windows/run*.out; do tail -1 "$f"; done | grep -cx 0)
check "all but the two failing commands succeeded" [ "$succeeded" -eq $((runs - 2)) ]

# Windows' own parsers take '/' for an option sign; this tool must not.
out=$(wine_cli info "$work/windows/sprite.c16" | tr -d '\r')
check "a path starting with / is a file, not an option" grep -q '"frames":\[{"width":9,"height":7}' <<<"$out"
echo "   the command-line stage took $((SECONDS - started)) s"

# -- 5. The executables and the editor --------------------------------------------
step "Checking the executables"
subsystem() { $triple-objdump -p "$1" | awk '$1 == "Subsystem" { print $2 }'; }
check "tessaloom-cli.exe is a console program" [ "$(subsystem "$build/tessaloom-cli.exe")" = 00000003 ]
check "tessaloom-thumbnailer.exe is a console program" [ "$(subsystem "$build/tessaloom-thumbnailer.exe")" = 00000003 ]
check "tessaloom.exe is a windowed program" [ "$(subsystem "$build/tessaloom.exe")" = 00000002 ]
# Static programs: nothing to ship beside them but what every Windows has.
system_dlls=" $(printf '%s ' advapi32.dll comctl32.dll comdlg32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll \
  oleacc.dll oleaut32.dll rpcrt4.dll shell32.dll shlwapi.dll user32.dll uxtheme.dll version.dll winmm.dll winspool.drv \
  ws2_32.dll winhttp.dll)"
for exe in tessaloom.exe tessaloom-cli.exe tessaloom-thumbnailer.exe; do
  others=$($triple-objdump -p "$build/$exe" | awk '/DLL Name:/ { print tolower($3) }' |
    while read -r dll; do [[ $system_dlls == *" $dll "* ]] || echo "$dll"; done)
  check "$exe imports only Windows' own DLLs${others:+ (not: $others)}" [ -z "$others" ]
done
manifest=$(wrestool -x --raw --type=24 "$build/tessaloom.exe" 2>/dev/null | tr -d '\0')
check "the editor's manifest asks for per-monitor DPI awareness (v2)" grep -q PerMonitorV2 <<<"$manifest"
check "the editor's manifest asks for common controls 6" \
  grep -q 'Microsoft.Windows.Common-Controls" version="6' <<<"$manifest"
check "the editor's first icon is its own" \
  [ "$(wrestool -l --type=14 "$build/tessaloom.exe" | head -1 | grep -o "name='[^']*'")" = "name='AAAA'" ]

step "Starting the editor under Wine on Xvfb"
# editor NAME [ARGUMENTS...]: starts the editor on a display of its own and
# waits up to a minute for a window named NAME, then ends it.
printf '%s\n' 'name=$1; shift' '"$@" >/dev/null 2>&1 &' 'pid=$!' 'found=1' \
  'for _ in $(seq 60); do' \
  '  if xwininfo -root -tree | grep -qF "\"$name\""; then found=0; break; fi' \
  '  sleep 1' 'done' 'kill "$pid" 2>/dev/null' 'wait "$pid" 2>/dev/null' 'exit $found' >"$work/editor.sh"
editor() {
  xvfb-run -a -s "-screen 0 1280x900x24" bash "$work/editor.sh" "$1" \
    env WINEPREFIX="$build/wine" WINEDEBUG=-all "$wine" "$build/tessaloom.exe" "${@:2}"
}
check "the editor opens a sprite named on its command line, its title naming it" \
  editor "sprite.c16 - Tessaloom" "$work/windows/sprite.c16"
export CREATURES_CPUCHECK_FORCE_FAIL=1
check "with the processor check made to fail the editor shows its refusal box" editor Tessaloom
unset CREATURES_CPUCHECK_FORCE_FAIL
