#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages the build and the tests need. As root it runs
# apt-get itself (update once, then install); otherwise it prints the exact
# command to run and fails.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config git
  clang-14 libclang-rt-14-dev lld
  libwxgtk3.2-dev libgtk-3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libtbb-dev libspng-dev zlib1g-dev
  xvfb xauth x11-utils imagemagick openbox libx11-dev
  desktop-file-utils libxml2-utils shared-mime-info
  libstb-dev libgif-dev libtiff-dev libwebp-dev nlohmann-json3-dev xclip
  qemu-user
  libdeflate-dev python3-pil
)
if [ "${1:-}" = "--runtime" ] || [ "${1:-}" = "--package" ]; then
  # Enough to build, install and start the program, its manual pages (help2man)
  # included.
  PACKAGES=(build-essential cmake pkg-config libwxgtk3.2-dev libgtk-3-dev libgtest-dev libbenchmark-dev libtbb-dev libspng-dev zlib1g-dev
    libstb-dev libgif-dev libtiff-dev libwebp-dev nlohmann-json3-dev libdeflate-dev help2man)
fi
# Making the Debian package and checking it (scripts/package.sh, ctest -R package).
PACKAGING=(help2man libxml2-utils dpkg-dev lintian appstream desktop-file-utils man-db bash-completion)
[ "${1:-}" = "--runtime" ] || [ "${1:-}" = "--cross" ] || PACKAGES+=("${PACKAGING[@]}")
if [ "${1:-}" = "--cross" ]; then
  # scripts/cross.sh ARCH: the cross compiler, qemu to run its programs, and
  # the tools that fill its sysroot; the architecture's libraries go there.
  case ${2:-} in
    arm64) PACKAGES=(crossbuild-essential-arm64 qemu-user cmake pkg-config apt dpkg) ;;
    *)
      echo "deps.sh --cross: unknown architecture '${2:-}'" >&2
      exit 2
      ;;
  esac
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get -o DPkg::Lock::Timeout=600 update
  apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}"
else
  echo "Missing Debian packages. Install them with:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
