#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package: a Release build in build/package, with Debian's
# hardening flags as a Debian package build would use them, then CPack's DEB
# generator. The .deb lands in build/package:
#   scripts/package.sh            (JOBS=N to limit the parallel build)
#   sudo apt install ./build/package/tessaloom_*.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" --package
build="$root/build/package"
cd "$root"  # dpkg-buildflags maps the current folder out of the debug paths

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CPPFLAGS=$(dpkg-buildflags --get CPPFLAGS)
# CMake's Release flags (-O3) come after these; the debug information -g
# would add is stripped from the package anyway.
CFLAGS="$(dpkg-buildflags --get CFLAGS | sed 's/-g //') $CPPFLAGS"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS | sed 's/-g //') $CPPFLAGS"
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export CFLAGS CXXFLAGS LDFLAGS

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTESSALOOM_TESTS=OFF -DTESSALOOM_BENCH=OFF -DTESSALOOM_PACKAGE=ON
cmake --build "$build" -j"${JOBS:-$(nproc)}"
rm -f "$build"/tessaloom_*.deb
(cd "$build" && cpack -G DEB)
ls "$build"/tessaloom_*.deb
