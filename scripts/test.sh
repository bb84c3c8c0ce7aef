#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds and runs every test twice: a Release build with debug info (g++) and
# an ASan+UBSan build (clang, which also builds and smoke-runs the fuzzers);
# then the core's tests once more under ThreadSanitizer (clang), where the
# readers and writers run on every core; then the Windows build, its tests
# under Wine and its installer (scripts/windows.sh). GUI tests run under Xvfb.  Extra arguments go to ctest (e.g. -R grid).
#
# Exits non-zero when any step fails: a configure, a build, a test, a fuzzer
# smoke run. Each step is a `stage`; a new one is one more line at the end.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" || exit 1
jobs=$(nproc)

# Each room of src/ includes only the rooms below it; the core has no windows.
"$root/scripts/check_layers.sh" || exit 1

# stage, configure_and_build, run_ctest, build_and_test
source "$root/scripts/stages.sh"

# The tests make their temporary folders in a folder of this run's own, so that
# what they leave behind is seen at the end (and other runs' are not).
suite_tmp=$(mktemp -d "${TMPDIR:-/tmp}/tessaloom-suite.XXXXXX") || exit 1
export TMPDIR=$suite_tmp

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=0:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

stage "Release build (g++, RelWithDebInfo)" build_and_test "$root/build/release" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc -- "$@"
stage "ASan+UBSan build (clang, with fuzzers)" build_and_test "$root/build/asan" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_C_COMPILER=clang-14 \
  -DTESSALOOM_SANITIZE=ON -DTESSALOOM_FUZZ=ON -DTESSALOOM_BENCH=OFF -- "$@"
# A filter given for the other stages may match none of the core's tests.
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:suppressions=$root/tests/tsan.supp}
tsan_no_tests=error
[ $# -gt 0 ] && tsan_no_tests=ignore
BUILD_TARGET=core_tests NO_TESTS=$tsan_no_tests stage "ThreadSanitizer build (clang, the core's tests only)" build_and_test "$root/build/tsan" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_C_COMPILER=clang-14 \
  -DTESSALOOM_TSAN=ON -DTESSALOOM_BENCH=OFF -- "$@"

# The Windows build and its tests under Wine, wherever this machine can build
# them (as root, or with their packages installed); a filter for the other
# stages leaves it out, and TESSALOOM_WINDOWS=0 or 1 says so outright.
windows=${TESSALOOM_WINDOWS:-}
if [ -z "$windows" ]; then
  windows=1
  [ $# -gt 0 ] && windows=0
  "$root/scripts/windows.sh" --can-run || windows=0
fi
if [ "$windows" = 1 ]; then
  TESSALOOM_LINUX_BUILD=$root/build/release stage "Windows build, its tests under Wine and the installer" \
    "$root/scripts/windows.sh" -j "$jobs"
else
  echo "== Windows build: left out (TESSALOOM_WINDOWS=1 runs it; as root, or with its packages installed)"
fi

# Every test removes its temporary home, pass or fail; a killed one's goes a
# moment after it, so those get a few seconds.
no_folder_left() {
  local left
  for _ in $(seq 50); do
    left=$(find "$suite_tmp" -maxdepth 1 -name 'tessaloom-test-*')
    [ -z "$left" ] && return 0
    sleep 0.2
  done
  echo "left behind: $left" >&2
  return 1
}
stage "The tests leave no temporary folder" no_folder_left
rm -rf "$suite_tmp"

if [ ${#failed[@]} -gt 0 ]; then
  printf 'FAILED stages:\n' >&2
  printf '  %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "All stages passed."
