#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Side by side with the peers (PIL, gifsicle, ImageMagick): installs them from
# Debian when missing (as root), builds tessaloom-cli and tessaloom-bench in
# Release, runs bench/peers.py and the PNG encoder's benchmarks.
#   bench/peers.sh [ROUNDS]    (work files in build/peers)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
need=()
for p in python3-pil python3-numpy gifsicle imagemagick util-linux; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then echo "Install first: sudo apt-get install ${need[*]}" >&2; exit 1; fi
  apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${need[@]}"
fi
build="$root/build/bench"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTESSALOOM_TESTS=OFF >/dev/null
cmake --build "$build" --target tessaloom-cli tessaloom-bench -j4 >/dev/null
/usr/bin/python3 "$root/bench/peers.py" "$build" "$root/build/peers" "${1:-5}"
echo
echo "## PNG encoder settings (tessaloom-bench, ratios within this run)"
"$build/tessaloom-bench" --benchmark_filter='BM_PngFrames128Rgba/(chosen|before.*|spng6up|libdeflate6)/|BM_PngBackground/(chosen|bands6filtered|spng6default_one_stream)/all' \
  --benchmark_repetitions=3 --benchmark_report_aggregates_only=true 2>&1 | grep -E "median|Load"
