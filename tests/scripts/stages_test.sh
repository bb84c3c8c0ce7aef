#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every step of scripts/test.sh reports failure: a configure that fails, a
# build that fails (its output filtered), a failing test, a run with no test,
# a fuzzer that finds a crash; and a failed stage is remembered.
#   stages_test.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/tessaloom-stages.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
jobs=2
source "$source_dir/scripts/stages.sh"

# project NAME CMAKE-BODY: a tiny project of its own; root is what the steps build.
project() {
  mkdir -p "$work/$1"
  printf 'cmake_minimum_required(VERSION 3.25)\nproject(t LANGUAGES C)\nenable_testing()\n%s\n' "$2" \
    >"$work/$1/CMakeLists.txt"
  root=$work/$1
}
quiet() { "$@" >/dev/null 2>&1; }

project configure 'this is not cmake('
quiet configure_and_build "$work/configure/build" && fail "a failed configure passes"

printf 'int main(void) { return 0 }\n' >"$work/broken.c"
project build "add_executable(broken $work/broken.c)"
quiet configure_and_build "$work/build/build" && fail "a failed build passes"

project tests 'add_test(NAME passes COMMAND true)
add_test(NAME fails COMMAND false)'
quiet build_and_test "$work/tests/build" && fail "a failing test passes"
quiet build_and_test "$work/tests/build" -- -R passes || fail "a passing test fails"
quiet build_and_test "$work/tests/build" -- -R no-such-test && fail "a run of no test passes"

if command -v clang-14 >/dev/null; then
  printf '#include <stddef.h>\n#include <stdint.h>\nint LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {\n  if (n > 0) __builtin_trap();\n  return 0;\n}\n' \
    >"$work/crash.c"
  # Registered as the fuzzers' smoke runs are.
  project fuzz "add_executable(crash $work/crash.c)
target_compile_options(crash PRIVATE -fsanitize=fuzzer)
target_link_options(crash PRIVATE -fsanitize=fuzzer)
add_test(NAME fuzz_smoke_crash COMMAND crash -max_total_time=20 -rss_limit_mb=3072 -timeout=20)"
  CC=clang-14 quiet build_and_test "$work/fuzz/build" && fail "a fuzzer that crashes passes"
fi

failed=()
quiet stage "one that fails" false
quiet stage "one that passes" true
[ "${failed[*]}" = "one that fails" ] || fail "stages remembered as failed: '${failed[*]}'"
exit $((failures > 0))
