# SPDX-License-Identifier: GPL-3.0-or-later
# The steps scripts/test.sh is made of, kept apart so that a test can check
# that each of them reports failure. Needs root (the source tree) and jobs.

failed=()

# stage NAME COMMAND...: runs one step, remembering it when it fails.
stage() {
  local name=$1; shift
  echo "== $name"
  if ! "$@"; then
    echo "FAILED: $name" >&2
    failed+=("$name")
  fi
}

# configure_and_build DIR CMAKE-ARGS...: the build's log is shown only when
# it fails, without the progress lines. BUILD_TARGET, when set, is the one
# target built.
configure_and_build() {
  local dir=$1; shift
  mkdir -p "$dir"
  if ! cmake -S "$root" -B "$dir" "$@" >"$dir.configure.log" 2>&1; then
    cat "$dir.configure.log"
    return 1
  fi
  if ! cmake --build "$dir" -j "$jobs" ${BUILD_TARGET:+--target "$BUILD_TARGET"} >"$dir.build.log" 2>&1; then
    grep -vE '^\[ *[0-9]+%\]' "$dir.build.log"
    return 1
  fi
}

# run_ctest DIR CTEST-ARGS...: every test of the build, GUI ones on a virtual
# display (that does not reset whenever its last client leaves, refusing the
# next one for a moment); a run that finds no test at all fails too, unless
# NO_TESTS=ignore.
run_ctest() {
  local dir=$1; shift
  xvfb-run -a -s "-screen 0 1600x1200x24 -noreset" \
    ctest --test-dir "$dir" --output-on-failure --no-tests="${NO_TESTS:-error}" -j "$jobs" "$@"
}

# build_and_test DIR CMAKE-ARGS... [-- CTEST-ARGS...]
build_and_test() {
  local dir=$1; shift
  local cmake_args=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do cmake_args+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  configure_and_build "$dir" "${cmake_args[@]}" || return 1
  run_ctest "$dir" "$@"
}
