#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-builds Tessaloom for 64-bit Windows with Debian's MinGW-w64 and runs
# what it can under Wine.
#
#   scripts/windows.sh [-j N]
#   scripts/windows.sh --can-run   (exit status 0 when this machine can run it:
#                                   as root, or with the packages installed)
#
# TESSALOOM_LINUX_BUILD: a Linux build of this tree whose tessaloom-cli the
# command-line stage compares with, instead of building one of its own.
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
probe=no
while [ $# -gt 0 ]; do
  case $1 in
    -j) jobs=$2; shift 2 ;;
    -j*) jobs=${1#-j}; shift ;;
    --can-run) probe=yes; shift ;;
    *) echo "usage: scripts/windows.sh [-j N] | --can-run" >&2; exit 2 ;;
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
if [ $probe = yes ]; then
  [ ${#missing[@]} -eq 0 ] || [ "$(id -u)" -eq 0 ]
  exit
fi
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
native=${TESSALOOM_LINUX_BUILD:-$build/linux}
if [ -z "${TESSALOOM_LINUX_BUILD:-}" ]; then
  step "Building the Linux command-line tool to compare with"
  (cmake -S "$root" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSALOOM_TESTS=OFF \
    -DTESSALOOM_BENCH=OFF && cmake --build "$native" -j "$jobs" --target tessaloom-cli tessaloom-thumbnailer) \
    >"$native.log" 2>&1 ||
    { tail -30 "$native.log" >&2; fail "building the Linux tool failed (log: $native.log)"; }
fi
[ -x "$native/tessaloom-cli" ] || fail "no Linux tessaloom-cli in $native"

step "Running tessaloom-cli.exe under Wine"
work=$(mktemp -d "${TMPDIR:-/tmp}/tessaloom-wine-cli.XXXXXX")
wineserver=$(command -v wineserver || echo "$(dirname "$wine")/wineserver")
# The Wine prefix of the install stage lives in $work: its processes end, and
# its server has written its registry files, before the folder goes. Nothing
# in the trap may fail (set -e would end it before the removal).
trap 'if [ -d "$work/wine" ]; then
        WINEPREFIX="$work/wine" "$wineserver" -k 2>/dev/null || true
        WINEPREFIX="$work/wine" "$wineserver" -w 2>/dev/null || true
      fi
      rm -rf "$work"' EXIT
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

# Started on a terminal, a Windows program writes to a console, which takes
# bytes in its own code page: the text must still arrive as written.
cp "$work/windows/sprite.c16" "$work/windows/wälk-ñ.c16"
out=$(cd "$work/windows" && WINEPREFIX="$build/wine" WINEDEBUG=-all LANG=C.UTF-8 \
  script -qec "'$wine' '$build/tessaloom-cli.exe' info wälk-ñ.c16 mïssing.c16" /dev/null |
  sed 's/\x1b\[?25[lh]//g' | tr -d '\r') || true
check "a console shows the output's names as given" grep -qF '"file":"wälk-ñ.c16"' <<<"$out"
check "and the messages on standard error" grep -qF 'mïssing.c16: Could not open the file for reading.' <<<"$out"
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
for exe in tessaloom.exe tessaloom-cli.exe tessaloom-thumbnailer.exe tessaloom-thumbnails.dll; do
  others=$($triple-objdump -p "$build/$exe" | awk '/DLL Name:/ { print tolower($3) }' |
    while read -r dll; do [[ $system_dlls == *" $dll "* ]] || echo "$dll"; done)
  check "$exe imports only Windows' own DLLs${others:+ (not: $others)}" [ -z "$others" ]
done
exports=$($triple-objdump -p "$build/tessaloom-thumbnails.dll" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p')
check "the thumbnail provider exports COM's DllGetClassObject and DllCanUnloadNow" \
  [ "$(grep -cE '\] (DllGetClassObject|DllCanUnloadNow)$' <<<"$exports")" -eq 2 ]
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
# A Wine program started while the prefix's server still runs joins its
# desktop, which has no display when a console program began it (the tool
# above loads user32): the server must have ended first, or no window ever
# appears on Xvfb.
editor_in() { # WINEPREFIX NAME COMMAND...: COMMAND run by Wine in that prefix
  WINEPREFIX="$1" "$wineserver" -w
  xvfb-run -a -s "-screen 0 1280x900x24" bash "$work/editor.sh" "$2" \
    env WINEPREFIX="$1" WINEDEBUG=-all "$wine" "${@:3}"
}
editor() { editor_in "$build/wine" "$1" "$build/tessaloom.exe" "${@:2}"; }
check "the editor opens a sprite named on its command line, its title naming it" \
  editor "sprite.c16 - Tessaloom" "$work/windows/sprite.c16"
export CREATURES_CPUCHECK_FORCE_FAIL=1
check "with the processor check made to fail the editor shows its refusal box" editor Tessaloom
unset CREATURES_CPUCHECK_FORCE_FAIL

# -- 6. The installer, in a Wine prefix of its own ---------------------------------
step "Installing and uninstalling under Wine"
version=$(linux_cli --version | awk 'NR == 1 { print $2 }')
setup=$build/tessaloom-$version-setup.exe
nsh=$build/data/tessaloom-file-types.nsh
[ -f "$setup" ] || fail "no installer was built ($setup)"
started=$SECONDS
fresh=$work/wine
fw() { WINEPREFIX="$fresh" WINEDEBUG=-all "$wine" "$@"; }
# Waits until every process of the prefix has ended.
settle() { WINEPREFIX="$fresh" "$wineserver" -w; }
unix_path() { fw winepath -u "$1" | tr -d '\r'; }
windows_path() { fw winepath -w "$1" | tr -d '\r'; }
expand() { fw cmd /c "echo $1" | tr -d '\r'; }  # TEXT: with its %VARIABLES% expanded
fw wineboot --init >/dev/null 2>&1
settle
profile=$(unix_path "$(expand %USERPROFILE%)")
# The data of one value ("" for the key's default), empty when it is missing.
value() { # KEY NAME
  local name=(/v "$2")
  [ -n "$2" ] || name=(/ve)
  fw reg query "$1" "${name[@]}" 2>/dev/null | tr -d '\r' | awk -F '    ' 'NF >= 4 { print $4; exit }'
}
has_value() { fw reg query "$1" /v "$2" >/dev/null 2>&1; }  # KEY NAME
# Every value in KEY and below it, sorted, one a line: the subkey below KEY,
# the name ("" for the default) and the data, between "|".
values() { # KEY
  fw reg query "$1" /s 2>/dev/null | tr -d '\r' | awk -F '    ' '
    /^HKEY_/ { if (top == "") top = $0; key = substr($0, length(top) + 1); next }
    NF >= 4 { print key "|" ($2 == "(Default)" ? "" : $2) "|" $4 }' | sort
}
no_key() { ! fw reg query "$1" >/dev/null 2>&1; }  # KEY
system_environment='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'
program_files=$(unix_path "$(expand %ProgramFiles%)")
program_data=$(unix_path "$(expand %ProgramData%)")
# What an install may change, to compare: the user's registry and files
# (without the temporary folder), and with "machine" HKLM's software, the
# system's environment, Program Files and ProgramData too.
snapshot() { # FILE [machine]
  local key keys=(HKCU)
  [ "${2:-}" != machine ] || keys+=('HKLM\Software' "$system_environment")
  for key in "${keys[@]}"; do
    fw reg export "$key" "$(windows_path "$1.reg")" /y >/dev/null
    iconv -f UTF-16 -t UTF-8 "$1.reg" | tr -d '\r'
  done >"$1"
  settle
  (cd "$profile" && find . -path ./Temp -prune -o -print | sort) >>"$1"
  [ "${2:-}" != machine ] || find "$program_files" "$program_data" | sort >>"$1"
}
# The types the installer registers: PROGID EXTENSION DESCRIPTION, and every
# extension for "Open with", as the build wrote them from the format registry.
types=$(sed -n '/^!macro TESSALOOM_FILE_TYPES /,/^!macroend/ s/^ *!insertmacro ${EACH} "\([^"]*\)" "\([^"]*\)" "\([^"]*\)"$/\1 \2 \3/p' "$nsh")
opened=$(sed -n '/^!macro TESSALOOM_OPENED_EXTENSIONS /,/^!macroend/ s/^ *!insertmacro ${EACH} "\([^"]*\)"$/\1/p' "$nsh")
[ -n "$types" ] && [ -n "$opened" ] || fail "no file types in $nsh"
# The extensions whose thumbnails the provider makes, its class, and where an
# extension names it.
thumbnail_exts=$(sed -n '/^!macro TESSALOOM_THUMBNAIL_EXTENSIONS /,/^!macroend/ s/^ *!insertmacro ${EACH} "\([^"]*\)"$/\1/p' "$nsh")
clsid=$(sed -n 's/^!define TESSALOOM_THUMBNAIL_PROVIDER_CLSID "\(.*\)"$/\1/p' "$nsh")
[ -n "$thumbnail_exts" ] && [ -n "$clsid" ] || fail "no thumbnail extensions or class in $nsh"
handler='ShellEx\{e357fccd-a995-4576-b01f-234630154e96}'
taken=$(awk 'END { print $2 }' <<<"$types")
uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Tessaloom'
appdata=$(unix_path "$(expand %APPDATA%)")

# The checks of a whole install, in either mode: ROOT is the registry root of
# the mode (HKCU or HKLM), START_MENU its Start-menu folder, ENVIRONMENT the
# key of its PATH and PATH what that held before. Sets $folder to the
# install's folder.
check_install() { # ROOT START_MENU ENVIRONMENT PATH
  local classes="$1\\Software\\Classes" progid extension description wrong="" previous
  folder=$(value "$1\\$uninstall_key" InstallLocation)
  local installed editor_exe="$folder\\tessaloom.exe"
  installed=$(unix_path "$folder")
  check "the three programs and the uninstaller are there" [ -f "$installed/tessaloom.exe" -a \
    -f "$installed/tessaloom-cli.exe" -a -f "$installed/tessaloom-thumbnailer.exe" -a -f "$installed/uninstall-tessaloom.exe" ]
  check "the Start menu has Tessaloom" [ -f "$2/Tessaloom.lnk" ]
  # Each type and its extension hold what the installer writes, and nothing
  # else: the type .$taken had is kept beside ours, to be put back, and the
  # extensions with thumbnails name the provider.
  while read -r progid extension description; do
    [ "$(values "$classes\\$progid")" = "$(printf '%s\n' "||$description" "\\DefaultIcon||\"$editor_exe\",1" \
      "\\shell\\open\\command||\"$editor_exe\" \"%1\"" | sort)" ] || wrong+=" $progid"
    previous=()
    [ "$extension" != "$taken" ] || previous+=("|Tessaloom.PreviousType|Other.Type")
    ! grep -qx "$extension" <<<"$thumbnail_exts" || previous+=("\\$handler||$clsid")
    [ "$(values "$classes\\.$extension")" = "$(printf '%s\n' "||$progid" "${previous[@]}" \
      "\\OpenWithProgids|$progid|" | sort)" ] || wrong+=" .$extension"
  done <<<"$types"
  check "$(wc -l <<<"$types") types in $classes with their description, file icon and editor, .$taken's old one kept${wrong:+ (wrong:$wrong)}" [ -z "$wrong" ]
  check "the installed editor's second icon is the file icon" \
    [ "$(wrestool -l --type=14 "$installed/tessaloom.exe" | sed -n 2p | grep -o "name='[^']*'")" = "name='AAAB'" ]
  local missing
  missing=$(comm -23 <(printf '|.%s|\n' $opened | sort) <(values "$classes\\Applications\\tessaloom.exe\\SupportedTypes") |
    tr -d '|' | tr '\n' ' ')
  check "\"Open with\" offers the editor for all $(wc -w <<<"$opened") extensions it opens${missing:+ (not: $missing)}" [ -z "$missing" ]
  check "the PATH ($3) gains the folder after what it had" [ "$(value "$3" Path)" = "$4;$folder" ]
  local out
  out=$(fw cmd /c 'tessaloom-cli --version' | tr -d '\r')
  check "the installed tessaloom-cli runs from the PATH" [ "$out" = "$(linux_cli --version)" ]
  # Wine 8's HKEY_CLASSES_ROOT leaves out the user's own classes, so opening a
  # file by its type (start, Explorer) cannot be tried here; the installed
  # editor is started as the types' command starts it.
  check "the installed editor opens a sprite as its file type's command gives it" \
    editor_in "$fresh" "sprite.c16 - Tessaloom" "$editor_exe" "$(windows_path "$work/windows/sprite.c16")"
}
# One user has Tessaloom in one mode only: the installer refuses the other
# (exit status 2) and adds nothing of its own.
refused() { # ROOT FOLDER ARGUMENTS...: the other mode's root and default folder
  local status=0
  fw "$setup" "${@:3}" || status=$?
  settle
  [ "$status" -eq 2 ] && no_key "$1\\$uninstall_key" && [ ! -e "$2" ]
}
uninstall() { # FOLDER
  fw "$1\\uninstall-tessaloom.exe" /S || fail "the silent uninstall failed"
  settle
  # The editor's settings (its recent files) are the user's: they stay.
  check "the uninstall keeps the settings the editor wrote" [ -f "$appdata/Tessaloom/preferences.ini" ]
  rm -r "$appdata/Tessaloom"
}

# For the user alone. What the user had before: a PATH of their own and
# another program's type for one of the extensions.
fw reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d 'C:\tools' /f >/dev/null
fw reg add "HKCU\\Software\\Classes\\.$taken" /ve /d Other.Type /f >/dev/null
snapshot "$work/before"
fw "$setup" /S || fail "the silent install failed"
settle
check_install HKCU "$appdata/Microsoft/Windows/Start Menu/Programs" 'HKCU\Environment' 'C:\tools'
check "the silent install puts the programs in %LOCALAPPDATA%\\Programs\\Tessaloom" \
  [ "$folder" = "$(expand '%LOCALAPPDATA%\Programs\Tessaloom')" ]
check "installing for all users as well is refused" refused HKLM "$program_files/Tessaloom" /S /ALLUSERS
uninstall "$folder"
snapshot "$work/after"
check "and leaves the user's registry and files as they were before the install" diff "$work/before" "$work/after"

# The choices left out: no types of its own, the PATH as it was.
fw "$setup" /S /NOTYPES /NOPATH || fail "the silent install with /NOTYPES /NOPATH failed"
settle
check "/NOTYPES leaves the extensions alone" [ "$(value "HKCU\\Software\\Classes\\.$taken" "")" = Other.Type ]
check "/NOPATH leaves the PATH alone" [ "$(value 'HKCU\Environment' Path)" = 'C:\tools' ]
check "\"Open with\" still offers the editor" \
  has_value 'HKCU\Software\Classes\Applications\tessaloom.exe\SupportedTypes' ".$taken"
fw "$folder\\uninstall-tessaloom.exe" /S || fail "the silent uninstall failed"
settle
snapshot "$work/after"
check "and uninstalling that leaves everything as it was" diff "$work/before" "$work/after"

# NSIS reads a value longer than its strings (1024 characters) as nothing, as
# if missing: such a PATH is left as it is, never replaced by the folder. And
# a folder of the user's choice.
long_path=$(printf 'C:\\tools\\%04d;' $(seq 110))
fw reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d "$long_path" /f >/dev/null
chosen=$(expand '%USERPROFILE%\Tessaloom')
fw "$setup" /S /NOTYPES "/D=$chosen" || fail "the silent install with /NOTYPES /D= failed"
settle
folder=$(value "HKCU\\$uninstall_key" InstallLocation)
check "/D= puts the programs in the folder it names" [ "$folder" = "$chosen" -a -f "$(unix_path "$folder")/tessaloom.exe" ]
check "a PATH of ${#long_path} characters is left as it was" [ "$(value 'HKCU\Environment' Path)" = "$long_path" ]
fw "$folder\\uninstall-tessaloom.exe" /S || fail "the silent uninstall failed"
settle
check "and so is it by the uninstall, which takes that folder away" \
  [ "$(value 'HKCU\Environment' Path)" = "$long_path" -a ! -e "$(unix_path "$chosen")" ]
fw reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d 'C:\tools' /f >/dev/null

# For all users: Program Files, HKLM, the system PATH. Wine's user is an
# administrator, so no elevation is asked for here.
fw reg add "HKLM\\Software\\Classes\\.$taken" /ve /d Other.Type /f >/dev/null
system_path=$(value "$system_environment" Path)
snapshot "$work/before" machine
fw "$setup" /S /ALLUSERS || fail "the silent install with /ALLUSERS failed"
settle
check_install HKLM "$program_data/Microsoft/Windows/Start Menu/Programs" "$system_environment" "$system_path"
check "the silent install with /ALLUSERS puts the programs in Program Files\\Tessaloom" \
  [ "$folder" = "$(expand '%ProgramFiles%\Tessaloom')" ]
check "installing for the user alone as well is refused" \
  refused HKCU "$(unix_path "$(expand '%LOCALAPPDATA%\Programs\Tessaloom')")" /S
uninstall "$folder"
snapshot "$work/after" machine
check "and leaves HKLM, the system's PATH, Program Files and the user's registry and files as they were" \
  diff "$work/before" "$work/after"
echo "   the install stage took $((SECONDS - started)) s"

# -- 7. The legacy settings migration, in the same prefix ----------------------------
# The Windows releases before this one kept the settings in the registry; the
# editor's first start moves them into its settings file once, and only a
# verified copy lets the key go (src/shell/settings_migration.cpp).
step "Carrying the registry settings of earlier releases over under Wine"
started=$SECONDS
legacy='HKCU\Software\Orvalde\Tessaloom'
settings=$appdata/Tessaloom/preferences.ini
start_editor() { editor_in "$fresh" "Untitled - Tessaloom" "$build/tessaloom.exe"; }
fw reg add "$legacy\\RecentFiles" /v File1 /t REG_SZ /d 'C:\sprites\walk.c16' /f >/dev/null
fw reg add "$legacy\\Appearance" /v Theme /t REG_SZ /d dark /f >/dev/null
fw reg add "$legacy\\Palette" /v SprFile /t REG_EXPAND_SZ /d '%APPDATA%\palette.dta' /f >/dev/null
fw reg add "$legacy\\Window" /v Width /t REG_DWORD /d 0xffffffff /f >/dev/null
fw reg add "$legacy\\Window" /v Flags /t REG_BINARY /d 00ff10 /f >/dev/null
check "the editor starts with the legacy key there" start_editor
# Text as stored (%APPDATA% not expanded), a DWORD as a signed number, bytes
# in base64; the file's backslashes are its escapes, its lines end in CR LF.
printf '%s\n' '[Appearance]' 'Theme=dark' '[Palette]' 'SprFile=%APPDATA%\\palette.dta' '[RecentFiles]' \
  'File1=C:\\sprites\\walk.c16' '[Window]' 'Flags=AP8Q' 'Width=-1' >"$work/expected.ini"
check "the settings file holds every legacy value" diff "$work/expected.ini" <(tr -d '\r' <"$settings")
check "the legacy key is gone once its settings are in the file" no_key "$legacy"

# A settings file already there wins; the key is left as it is.
fw reg add "$legacy\\Appearance" /v Theme /t REG_SZ /d light /f >/dev/null
check "the editor starts with both there" start_editor
check "the settings file is left as it was" diff "$work/expected.ini" <(tr -d '\r' <"$settings")
check "and so is the key" [ "$(value "$legacy\\Appearance" Theme)" = light ]

# A value the file has no kind for: nothing is moved, the key stays in use.
rm "$settings"
fw reg add "$legacy\\Window" /v Names /t REG_MULTI_SZ /d 'a\0b' /f >/dev/null
check "the editor starts with a legacy value it cannot carry over" start_editor
check "no settings file is made from a part of the key" [ ! -e "$settings" ]
check "the whole key is kept" [ "$(value "$legacy\\Appearance" Theme)" = light ]
check "with the value it could not carry over" has_value "$legacy\\Window" Names
echo "   the migration stage took $((SECONDS - started)) s"

# -- 8. The Explorer thumbnail provider, installed, in the same prefix -------------
# A COM client (tests/windows/thumbnail_client.cpp) creates the provider by
# its class, as Explorer does, once the silent install has registered it.
step "Asking the installed thumbnail provider for thumbnails under Wine"
started=$SECONDS
client=$build/tests/thumbnail_client.exe
[ -f "$client" ] || fail "no thumbnail client was built ($client)"
fw "$setup" /S || fail "the silent install failed"
settle
folder=$(value "HKCU\\$uninstall_key" InstallLocation)
class_key="HKCU\\Software\\Classes\\CLSID\\$clsid"
check "the provider's class names the installed DLL" \
  [ "$(value "$class_key\\InprocServer32" "")" = "$folder\\tessaloom-thumbnails.dll" ]
check "in the apartments Explorer's threads live in" [ "$(value "$class_key\\InprocServer32" ThreadingModel)" = Apartment ]
wrong=""
for extension in $thumbnail_exts; do
  [ "$(value "HKCU\\Software\\Classes\\.$extension\\$handler" "")" = "$clsid" ] || wrong+=" .$extension"
done
check "$(wc -w <<<"$thumbnail_exts") extensions ask it for their thumbnails${wrong:+ (not:$wrong)}" [ -z "$wrong" ]
# Wine 8 looks classes up in the machine's keys only (its HKEY_CLASSES_ROOT
# lacks the user's), so the class the installer wrote is copied there as it is.
fw reg export "$class_key" "$(fw winepath -w "$work/class.reg" | tr -d '\r')" /y >/dev/null
settle
iconv -f UTF-16 -t UTF-8 "$work/class.reg" | sed 's/^\[HKEY_CURRENT_USER\\/[HKEY_LOCAL_MACHINE\\/' |
  iconv -f UTF-8 -t UTF-16 >"$work/machine.reg"
fw reg import "$(fw winepath -w "$work/machine.reg" | tr -d '\r')" >/dev/null 2>&1 || fail "importing the class failed"
settle

# A 4 x 2 picture of known colours (an uncompressed TGA, top row first, BGRA):
# red, green, blue, clear; white, yellow, magenta, and cyan half covered.
thumbs=$work/thumbnails
mkdir -p "$thumbs"
{
  printf '\0\0\2\0\0\0\0\0\0\0\0\0\4\0\2\0\40\50'
  printf '\0\0\377\377\0\377\0\377\377\0\0\377\0\0\0\0'
  printf '\377\377\377\377\0\377\377\377\377\0\377\377\377\377\0\200'
} >"$thumbs/colours.tga"
winpath() { printf 'Z:%s' "${1//\//\\}"; }
# Each cell is a 64-pixel square in a 256 x 128 thumbnail; its middle, as
# premultiplied RRGGBBAA. The 16-bit formats keep a pixel opaque or clear.
cells=(32,32=ff0000ff 96,32=00ff00ff 160,32=0000ffff 224,32=00000000 32,96=ffffffff 96,96=ffff00ff 160,96=ff00ffff)
for format in c16 s16 s32; do
  last=224,96=00ffffff
  [ $format != s32 ] || last=224,96=00808080
  linux_cli convert "$thumbs/colours.tga" "$thumbs/colours.tga" -o "$thumbs/colours.$format" >/dev/null ||
    fail "making the $format fixture failed"
  "$native/tessaloom-thumbnailer" -s 256 "$thumbs/colours.$format" "$thumbs/$format.png" ||
    fail "the Linux thumbnailer failed on the $format fixture"
  linux_size=$(od -An -tu1 -j16 -N8 "$thumbs/$format.png" | awk '{ print $3 * 256 + $4 "x" $7 * 256 + $8 }')
  out=$(timeout 120 env WINEPREFIX="$fresh" WINEDEBUG=-all "$wine" "$client" picture 256 \
    "$(winpath "$thumbs/colours.$format")" "${cells[@]}" "$last" 2>&1 | tr -d '\r') ||
    fail "under Wine: the provider's $format thumbnail: $out"
  check "a $format thumbnail is a premultiplied ARGB bitmap of the first frame, the Linux thumbnailer's size ($out)" \
    [ "$out" = "$linux_size" ]
done

# Every file of the replayed corpus and the fuzzers' seeds, as a file stream
# and as a nameless memory stream, then hostile streams: an error or a valid
# bitmap each, within a minute each.
inputs=("$(winpath "$thumbs/colours.c16")")
while IFS= read -r f; do inputs+=("$(winpath "$f")"); done < <(find "$root/tests/corpus/files" "$root/fuzz/seeds" -type f | sort)
status=0
timeout 1200 env WINEPREFIX="$fresh" WINEDEBUG=-all "$wine" "$client" survive 256 "${inputs[@]}" \
  >"$thumbs/survive.log" 2>&1 || status=$?
summary=$(tr -d '\r' <"$thumbs/survive.log" | tail -1)
[ $status -eq 0 ] || { grep -E '^(FAILED|TIMEOUT)' "$thumbs/survive.log" >&2 || tail -5 "$thumbs/survive.log" >&2; }
check "${#inputs[@]} files twice and the hostile streams give a bitmap or an error, never a crash or a hang ($summary)" \
  [ $status -eq 0 ]

fw "$folder\\uninstall-tessaloom.exe" /S || fail "the silent uninstall failed"
settle
left=""
for extension in $thumbnail_exts; do
  fw reg query "HKCU\\Software\\Classes\\.$extension\\$handler" >/dev/null 2>&1 && left+=" .$extension"
done
fw reg query "$class_key" >/dev/null 2>&1 && left+=" the class"
check "the uninstall removes the provider's class and extensions${left:+ (left:$left)}" [ -z "$left" ]
echo "   the thumbnail stage took $((SECONDS - started)) s"
