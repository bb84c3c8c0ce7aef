#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds every Tessaloom program (Release with debug info, in build/release:
# the editor, tessaloom-cli, tessaloom-thumbnailer, tessaloom-bench and what
# `cmake --install build/release` needs) and starts the editor, optionally
# with a file to open:  scripts/run.sh [FILE]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" --runtime
build="$root/build/release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc >/dev/null
# The whole build: an install copies every program, so all of them must exist.
cmake --build "$build" -j "$(nproc)"
exec "$build/tessaloom" "$@"
