#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The default build runs on every x86-64: under qemu's user-mode emulation of
# a processor without AVX2 (Nehalem, 2008) it gives the same files, byte for
# byte, as natively with the AVX2 kernels.
#   older_processor_test.sh cli TESSALOOM-CLI
#     PNGs to C16, S16, BLK and SPR, tint (an ordinary set and one with
#     rotation 0), export as PNGs and as a GIF, info; every output compared.
#   older_processor_test.sh editor TESSALOOM TESSALOOM-CLI
#     the editor starts under emulation on the display given by DISPLAY and
#     opens a sprite: its window's title names the file.
set -uo pipefail
mode=$1
qemu=(qemu-x86_64 -cpu Nehalem)
work=$(mktemp -d "${TMPDIR:-/tmp}/tessaloom-older-cpu.XXXXXX")
editor_pid=
cleanup() {
  if [ -n "$editor_pid" ]; then kill "$editor_pid" 2>/dev/null; wait "$editor_pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
command -v qemu-x86_64 >/dev/null || { echo "qemu-x86_64 is missing (scripts/deps.sh installs qemu-user)" >&2; exit 1; }
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
  XDG_CACHE_HOME=$work/home/.cache
mkdir -p "$HOME"
unset TESSALOOM_SIMD CREATURES_CPUCHECK_FORCE_FAIL

# Three small frames with transparency, and a background.
pictures() {
  convert -size 40x30 gradient:red-blue -alpha set -channel A -fx 'i>10?1:0' +channel "$1/a.png" &&
    convert -size 40x30 xc:'#808020' -fill '#3366aa' -draw 'circle 20,15 20,3' "$1/b.png" &&
    convert -size 40x30 xc:none -fill '#336699' -draw 'circle 20,15 20,3' "$1/c.png" &&
    convert -size 300x200 gradient:green-yellow "$1/bg.png"
}

case $mode in
  cli)
    cli=$(realpath "$2")
    mkdir -p "$work/in"
    pictures "$work/in" || { echo "could not make the pictures" >&2; exit 1; }
    # round_trip DIR [RUNNER...]: every command, run in DIR on copies of the pictures.
    round_trip() {
      local dir=$1
      shift
      mkdir -p "$dir" && cp "$work"/in/*.png "$dir" && cd "$dir" || return 1
      local run=("$@" "$cli") status=0
      "${run[@]}" convert a.png b.png c.png -o walk.c16 || status=1
      "${run[@]}" convert a.png b.png c.png -o walk.s16 --pixel-format 555 || status=1
      "${run[@]}" convert bg.png -o bg.blk 2>/dev/null || status=1
      "${run[@]}" convert a.png b.png c.png -o walk.spr 2>/dev/null || status=1
      "${run[@]}" tint walk.c16 -o tint.c16 --values 160 128 100 64 128 || status=1
      "${run[@]}" tint walk.s16 -o tint0.s16 --values 90 170 128 0 200 || status=1
      "${run[@]}" tint a.png -o tint.s32 --values 150 110 140 90 170 || status=1
      "${run[@]}" export walk.c16 frames || status=1
      "${run[@]}" export bg.blk background || status=1
      "${run[@]}" export walk.s16 --gif walk.gif || status=1
      "${run[@]}" info walk.c16 walk.s16 bg.blk walk.spr tint.c16 tint0.s16 >info.json || status=1
      cd "$work" || return 1
      return $status
    }
    round_trip "$work/native" || fail "a command failed natively"
    round_trip "$work/nehalem" "${qemu[@]}" || fail "a command failed on the emulated Nehalem"
    [ "$(find "$work/native" -type f | wc -l)" -ge 17 ] || fail "fewer outputs than expected: $(ls -R "$work/native")"
    diff -r "$work/native" "$work/nehalem" >&2 || fail "the outputs differ"
    # The forced portable kernels on this processor give the same bytes too.
    TESSALOOM_SIMD=portable round_trip "$work/portable" || fail "a command failed with the portable kernels"
    diff -r "$work/native" "$work/portable" >&2 || fail "the portable kernels' outputs differ"
    ;;
  editor)
    editor=$(realpath "$2") cli=$(realpath "$3")
    mkdir -p "$work/in"
    pictures "$work/in" && "$cli" convert "$work"/in/{a,b,c}.png -o "$work/walk.c16" ||
      { echo "could not make the sprite" >&2; exit 1; }
    GDK_BACKEND=x11 NO_AT_BRIDGE=1 "${qemu[@]}" "$editor" "$work/walk.c16" >"$work/editor.log" 2>&1 &
    editor_pid=$!
    found=
    for _ in $(seq 1 240); do
      if xwininfo -root -tree 2>/dev/null | grep -q 'walk\.c16'; then
        found=1
        break
      fi
      kill -0 "$editor_pid" 2>/dev/null || break
      sleep 0.5
    done
    [ -n "$found" ] || fail "no window titled with walk.c16 within two minutes: $(cat "$work/editor.log")"
    ;;
  *)
    echo "usage: $0 cli TESSALOOM-CLI | editor TESSALOOM TESSALOOM-CLI" >&2
    exit 2
    ;;
esac
exit $((failures > 0))
