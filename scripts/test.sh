#!/usr/bin/env bash
# Builds and runs every test twice: a Release build with debug info (g++) and
# an ASan+UBSan build (clang, which also builds and smoke-runs the fuzzers).
# GUI tests run under Xvfb.  Extra arguments go to ctest (e.g. -R grid).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" || exit 1
jobs=$(nproc)

# Each room of src/ includes only the rooms below it; the core has no windows.
"$root/scripts/check_layers.sh" || exit 1

configure_and_build() {
  local dir=$1; shift
  cmake -S "$root" -B "$dir" "$@" >"$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; return 1; }
  cmake --build "$dir" -j "$jobs" 2>&1 | grep -vE '^\[ *[0-9]+%\]' || true
  [ "${PIPESTATUS[0]}" -eq 0 ]
}

run_ctest() {
  local dir=$1; shift
  xvfb-run -a -s "-screen 0 1600x1200x24" ctest --test-dir "$dir" --output-on-failure -j "$jobs" "$@"
}

mkdir -p "$root/build"
status=0
echo "== Release build (g++, RelWithDebInfo)"
if configure_and_build "$root/build/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc; then
  run_ctest "$root/build/release" "$@" || status=1
else
  echo "Release build failed" >&2; status=1
fi

echo "== ASan+UBSan build (clang, with fuzzers)"
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=0:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
if configure_and_build "$root/build/asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
     -DCMAKE_C_COMPILER=clang-14 -DTESSALOOM_SANITIZE=ON -DTESSALOOM_FUZZ=ON -DTESSALOOM_BENCH=OFF; then
  run_ctest "$root/build/asan" "$@" || status=1
else
  echo "ASan build failed" >&2; status=1
fi
exit $status
