#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Whole-process figures of the editor opening a long sprite, as
# docs/performance.md records them: for C16 files of 100 and 10,000 frames of
# 64 x 64, the time from starting the program until its title names the file,
# and its resident memory then, each run ROUNDS times (default 7), on a
# display of its own. Usage: scripts/open_time.sh [EDITOR] [ROUNDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
editor=${1:-$root/build/release/tessaloom}
rounds=${2:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 "$root/bench/window_title_time.c" -o "$work/window_title_time" -lX11
python3 - "$work" <<'PY'
import struct, sys
def c16(n, path, w=64, h=64):
    # Every frame the same figure: a coloured diamond on transparency.
    lines = []
    for y in range(h):
        a = 1 + abs(31 - y) // 2  # never 0: a zero token would end the line
        b = w - 2 * a
        pixels = b"".join(struct.pack("<H", 0x1234 + (x * 7 + y) % 97) for x in range(b))
        lines.append(struct.pack("<HH", a << 1, (b << 1) | 1) + pixels + struct.pack("<HH", a << 1, 0))
    frame = b"".join(lines) + struct.pack("<H", 0)
    out = bytearray(struct.pack("<IH", 3, n))
    at = 6 + n * (8 + 4 * (h - 1))
    for _ in range(n):
        starts, p = [], at
        for line in lines:
            starts.append(p)
            p += len(line)
        out += struct.pack("<IHH", starts[0], w, h) + b"".join(struct.pack("<I", s) for s in starts[1:])
        at += len(frame)
    out += frame * n
    open(path, "wb").write(out)
for n in (100, 10000):
    c16(n, "%s/walk%d.c16" % (sys.argv[1], n))
PY
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
mkdir -p "$HOME"
cat >"$work/rounds.sh" <<EOS
for r in \$(seq $rounds); do
  for n in 100 10000; do
    echo "\$n frames: \$("$work/window_title_time" "walk\$n.c16 - Tessaloom" "$editor" "$work/walk\$n.c16")"
  done
done
EOS
xvfb-run -a -s "-screen 0 1600x1200x24" bash "$work/rounds.sh" 2>/dev/null
