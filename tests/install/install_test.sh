#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a temporary prefix and checks what a Linux desktop
# needs from it: programs, desktop entry, icon, MIME types, thumbnailer.
#
#   install_test.sh prefix  BUILD_DIR MIME_PROBE HAS_CLI   (cmake --install --prefix TMP)
#   install_test.sh destdir BUILD_DIR MIME_PROBE HAS_CLI   (DESTDIR staging for packages)
set -uo pipefail

mode=$1 build=$2 probe=$3 has_cli=$4
source "$(dirname "$0")/install_support.sh"
check() { local what=$1; shift; "$@" >"$work/check.log" 2>&1 || { fail "$what"; cat "$work/check.log" >&2; }; }

types="image/x-creatures-s16 image/x-creatures-c16 image/x-creatures-s32 image/x-creatures-blk image/x-creatures-blk32 image/x-creatures-spr application/x-creatures-pray application/x-creatures-cob"

# A 4 x 2 RGBA PNG: red, green, blue, transparent white, twice.
png_base64="iVBORw0KGgoAAAANSUhEUgAAAAQAAAACCAYAAAB/qH1jAAAAFklEQVR4nGP4z8DwHwwZ/oMAAwO6AAAiDhHv0VHUGQAAAABJRU5ErkJggg=="
echo "$png_base64" | base64 -d >"$work/picture.png"

# Entry ("Key=") of a desktop-style file, without the key.
entry() { grep -m1 "^$2=" "$1" | cut -d= -f2-; }
# The MimeType list of an entry, sorted, one per line.
mime_list() { entry "$1" MimeType | tr ';' '\n' | sed '/^$/d' | sort; }

check_entries() {
  local share=$1 bindir=$2
  local desktop="$share/applications/org.orvalde.tessaloom.desktop"
  local thumb="$share/thumbnailers/tessaloom.thumbnailer"
  [ -f "$desktop" ] || { fail "no desktop entry"; return; }
  [ -f "$thumb" ] || { fail "no thumbnailer entry"; return; }
  check "desktop-file-validate" desktop-file-validate "$desktop"
  [ "$(entry "$desktop" Exec)" = "$bindir/tessaloom %f" ] || fail "Exec is '$(entry "$desktop" Exec)'"
  [ "$(entry "$desktop" TryExec)" = "$bindir/tessaloom" ] || fail "TryExec is '$(entry "$desktop" TryExec)'"
  [ "$(entry "$desktop" Icon)" = "org.orvalde.tessaloom" ] || fail "Icon is '$(entry "$desktop" Icon)'"
  [ "$(mime_list "$desktop")" = "$(echo "$types" | tr ' ' '\n' | sort)" ] || fail "desktop MimeType list"
  grep -q '^\[Thumbnailer Entry\]$' "$thumb" || fail "thumbnailer group"
  [ "$(entry "$thumb" Exec)" = "$bindir/tessaloom-thumbnailer -s %s %i %o" ] || fail "thumbnailer Exec"
  [ "$(entry "$thumb" TryExec)" = "$bindir/tessaloom-thumbnailer" ] || fail "thumbnailer TryExec"
  [ "$(mime_list "$thumb")" = "$(mime_list "$desktop")" ] || fail "thumbnailer and desktop types differ"

  local mimexml="$share/mime/packages/tessaloom.xml"
  check "MIME package is well-formed XML" xmllint --noout "$mimexml"
  for t in $types; do
    grep -q "<mime-type type=\"$t\">" "$mimexml" || fail "MIME package lacks $t"
  done
  local svg="$share/icons/hicolor/scalable/apps/org.orvalde.tessaloom.svg"
  check "icon is well-formed XML" xmllint --noout "$svg"
  grep -q 'viewBox="0 0 256 256"' "$svg" || fail "icon is not a 256 x 256 drawing"
}

# Every file of docs/install.md's table (a build without tessaloom-cli lacks
# its files).
check_table() {
  local path
  for path in $(install_table); do
    [ "$has_cli" = 1 ] || [[ "$path" != *tessaloom-cli* ]] || continue
    [ -f "$1/$path" ] || fail "$path (in the install table of docs/install.md) not installed"
  done
}

install_log="$work/install.log"
if [ "$mode" = prefix ]; then
  prefix="$work/prefix"
  if ! cmake --install "$build" --prefix "$prefix" >"$install_log" 2>&1; then
    cat "$install_log" >&2
    fail "cmake --install"
    exit 1
  fi
  bindir="$prefix/bin" share="$prefix/share"
  for exe in tessaloom tessaloom-thumbnailer; do
    [ -x "$bindir/$exe" ] || fail "$exe not installed"
  done
  if [ "$has_cli" = 1 ]; then
    [ -x "$bindir/tessaloom-cli" ] || fail "tessaloom-cli not installed"
  fi
  check_entries "$share" "$bindir"
  check_table "$prefix"
  # Generated entries are in the manifest, so uninstalling removes them.
  grep -qx "$share/applications/org.orvalde.tessaloom.desktop" "$manifest" || fail "desktop entry not in manifest"

  # The install refreshed the prefix's MIME database; a fresh run of the tool
  # must not complain about the package.
  [ -f "$share/mime/mime.cache" ] || fail "MIME database of the prefix not updated"
  cp -r "$share/mime" "$work/mime-copy"
  XDG_DATA_DIRS="$work" update-mime-database "$work/mime-copy" >"$work/umd.log" 2>&1 || fail "update-mime-database"
  if [ -s "$work/umd.log" ]; then fail "update-mime-database warnings"; cat "$work/umd.log" >&2; fi

  # What a file manager sees, through the same lookup it uses.
  export XDG_DATA_HOME="$work/no-user-data" XDG_DATA_DIRS="$share"
  for pair in walk.s16:s16 Walk.C16:c16 norn.s32:s32 room.blk:blk room.BLK32:blk32 eggs.SPR:spr; do
    got=$("$probe" --name "$work/${pair%%:*}")
    [ "$got" = "image/x-creatures-${pair##*:}" ] || fail "${pair%%:*} is $got"
  done
  # Files without an extension, told apart by their headers.
  # BLK: flags, 1 x 1 tiles, one record (offset 18, 128 x 128), the pixels.
  {
    printf '\x01\x00\x00\x00\x01\x00\x01\x00\x01\x00'
    printf '\x12\x00\x00\x00\x80\x00\x80\x00'
    head -c 32768 /dev/zero
  } >"$work/blk-noext"
  { printf '\x04\x00\x00\x00\x01\x00\x01\x00\x01\x00\x12\x00\x00\x00\x80\x00\x80\x00'; cat "$work/picture.png"; } \
    >"$work/blk32-noext"
  { printf '\x04\x00\x00\x00\x01\x00\x0e\x00\x00\x00\x04\x00\x02\x00'; cat "$work/picture.png"; } >"$work/s32-noext"
  printf '\x03\x00\x00\x00\x01\x00' >"$work/c16-like-noext"
  head -c 64 /dev/zero >"$work/zeros-noext"
  for pair in blk-noext:image/x-creatures-blk blk32-noext:image/x-creatures-blk32 s32-noext:image/x-creatures-s32; do
    got=$("$probe" --data "$work/${pair%%:*}")
    [ "$got" = "${pair#*:}" ] || fail "${pair%%:*} is $got"
  done
  for f in c16-like-noext zeros-noext; do
    got=$("$probe" --data "$work/$f")
    case "$got" in image/x-creatures-*) fail "$f claimed as $got" ;; esac
  done

  # The installed thumbnailer works from its new home, without a display.
  thumbnailer="$bindir/tessaloom-thumbnailer"
  if env -u DISPLAY -u WAYLAND_DISPLAY "$thumbnailer" -s 32 "$work/picture.png" "$work/thumb.png" 2>"$work/t.log"; then
    [ "$(head -c 8 "$work/thumb.png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "thumbnail is not a PNG"
  else
    fail "thumbnailer on a PNG"; cat "$work/t.log" >&2
  fi
  head -c 300 /dev/urandom >"$work/damaged.c16"
  if env -u DISPLAY "$thumbnailer" -s 32 "$work/damaged.c16" "$work/bad.png" 2>/dev/null; then
    fail "thumbnailer accepted a damaged file"
  fi
  [ -e "$work/bad.png" ] && fail "thumbnailer left output for a damaged file"
else
  stage="$work/stage"
  if ! DESTDIR="$stage" cmake --install "$build" --prefix /usr >"$install_log" 2>&1; then
    cat "$install_log" >&2
    fail "cmake --install with DESTDIR"
    exit 1
  fi
  [ -x "$stage/usr/bin/tessaloom" ] || fail "tessaloom not staged"
  # Entries name the final location, not the staging folder.
  check_entries "$stage/usr/share" /usr/bin
  check_table "$stage/usr"
  # Caches are the package manager's business when staging.
  [ -e "$stage/usr/share/mime/mime.cache" ] && fail "MIME cache built into the staging folder"
  outside=$(find "$stage" -mindepth 1 -maxdepth 1 ! -name usr)
  [ -z "$outside" ] || fail "staged files outside the prefix: $outside"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "install checks passed ($mode)"
