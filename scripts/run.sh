#!/usr/bin/env bash
# Builds Tessaloom (Release with debug info) and starts it, optionally with a
# file to open:  scripts/run.sh [FILE]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" --runtime
build="$root/build/release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++ >/dev/null
cmake --build "$build" --target tessaloom -j "$(nproc)"
exec "$build/tessaloom" "$@"
