#!/usr/bin/env bash
# Builds the Debian package: a Release build in build/package, then CPack's
# DEB generator. The .deb lands in build/package:
#   scripts/package.sh
#   sudo apt install ./build/package/tessaloom_*.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" --package
build="$root/build/package"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTESSALOOM_TESTS=OFF -DTESSALOOM_BENCH=OFF
cmake --build "$build" -j"$(nproc)"
rm -f "$build"/tessaloom_*.deb "$build"/tessaloom-dbgsym_*.ddeb
(cd "$build" && cpack -G DEB)
ls "$build"/tessaloom_*.deb
