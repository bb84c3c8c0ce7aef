#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the core, tessaloom-cli and the core's tests for another processor
# architecture and runs those tests under qemu's user-mode emulation; this
# shows that the project builds and works with the portable kernels alone.
#
#   scripts/cross.sh arm64 [CTEST ARGUMENTS...]
#
# Debian's cross compiler and qemu come from scripts/deps.sh --cross. The
# arm64 libraries (wxWidgets, oneTBB, libspng, GoogleTest...) are Debian's own
# arm64 packages, fetched by apt with a configuration of its own and unpacked
# into a private sysroot in ~/.cache/tessaloom-cross/arm64: the development
# packages of wxWidgets cannot be installed for two architectures at once, so
# the machine's own packages are left alone. The build is in build/cross-arm64.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
arch=${1:-}
case $arch in
  arm64) triple=aarch64-linux-gnu processor=aarch64 qemu=qemu-aarch64 ;;
  *)
    echo "usage: $0 arm64 [CTEST ARGUMENTS...]" >&2
    exit 2
    ;;
esac
shift
"$root/scripts/deps.sh" --cross "$arch"

# The libraries the core, the tool and the tests link, for the architecture.
packages=(libc6-dev libstdc++-12-dev libwxgtk3.2-dev libtbb-dev libspng-dev libdeflate-dev libgif-dev libtiff-dev libwebp-dev
  libgtest-dev nlohmann-json3-dev libstb-dev zlib1g-dev)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/tessaloom-cross/$arch
sysroot=$cache/sysroot
if [ "$(cat "$cache/packages" 2>/dev/null)" != "${packages[*]}" ] || [ ! -d "$sysroot/usr" ]; then
  echo "Making the $arch sysroot in $sysroot"
  state=$cache/apt
  rm -rf "$state" "$sysroot" "$cache/packages"
  mkdir -p "$state/lists/partial" "$state/cache/archives/partial" "$sysroot"
  : >"$state/status"
  # The machine's package sources, for this architecture alone, with an empty
  # list of installed packages: apt fetches every package of the closure.
  apt=(apt-get -q -o APT::Architecture="$arch" -o APT::Architectures::="$arch" -o Dir::State="$state"
    -o Dir::State::Lists="$state/lists" -o Dir::State::status="$state/status" -o Dir::Cache="$state/cache"
    -o Debug::NoLocking=1 -o APT::Sandbox::User=root)
  "${apt[@]}" update >/dev/null
  "${apt[@]}" install -y --download-only --no-install-recommends "${packages[@]}" >/dev/null
  for deb in "$state"/cache/archives/*.deb; do dpkg-deb -x "$deb" "$sysroot"; done
  # Absolute links (libfoo.so -> /lib/...) would lead out of the sysroot.
  find "$sysroot" -type l -lname '/*' -print0 | while IFS= read -r -d '' link; do
    ln -sfn "$sysroot$(readlink "$link")" "$link"
  done
  rm -rf "$state/cache/archives"
  echo "${packages[*]}" >"$cache/packages"
fi

build=$root/build/cross-$arch
mkdir -p "$build"
toolchain=$build/toolchain.cmake
cat >"$toolchain" <<TOOLCHAIN
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR $processor)
set(CMAKE_LIBRARY_ARCHITECTURE $triple)
set(CMAKE_C_COMPILER $triple-gcc)
set(CMAKE_CXX_COMPILER $triple-g++)
set(CMAKE_SYSROOT $sysroot)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR $qemu -L $sysroot)
TOOLCHAIN
export PKG_CONFIG_SYSROOT_DIR=$sysroot
export PKG_CONFIG_LIBDIR=$sysroot/usr/lib/$triple/pkgconfig:$sysroot/usr/share/pkgconfig
# Tests run under the emulator find the architecture's libraries here.
export QEMU_LD_PREFIX=$sysroot
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTESSALOOM_CORE_ONLY=ON -DTESSALOOM_BENCH=OFF \
  -DwxWidgets_CONFIG_EXECUTABLE="$sysroot/usr/lib/$triple/wx/config/gtk3-unicode-3.2" \
  -DwxWidgets_CONFIG_OPTIONS="--prefix=$sysroot/usr"
jobs=${JOBS:-$(nproc)}
cmake --build "$build" -j"$jobs" --target core_tests tessaloom-cli
# The tool itself runs too.
"$qemu" -L "$sysroot" "$build/tessaloom-cli" --version >/dev/null
# A death test of the thread-safe style starts its binary again, which the
# emulator's user mode cannot do (without the system's binfmt registration).
ctest --test-dir "$build" -j"$jobs" --output-on-failure \
  -E '^SharedFrames[.]RunningOutOfMemoryPartWayThroughASpriteIsReported$' "$@"
