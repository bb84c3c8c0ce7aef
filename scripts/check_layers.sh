#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that each room of src/ includes only the rooms below it:
#
#   parallel          none of our other rooms
#   formats, tint     parallel, and platform/cpu_features.h (which kernels);
#                     formats also platform/system.h, platform/files.h and
#                     platform/memory.h
#   document          formats, tint
#   platform          none of our other rooms
#   shell             platform and the core (no window code)
#   ui (ui/theme)     shell, platform and the core
#   app               ui, shell, platform and the core
#   cli, thumbnailer  platform and the core (no window or shell code)
#
# that the core (formats, tint, document), the command-line tool and the
# thumbnailer include no window headers of the toolkit, and that no room but
# platform includes a header of the operating system (<unistd.h>, <sys/...>,
# <windows.h>, ...): every system call lives behind src/platform/. Every include outside
# the list is reported with its file and line; the exit status is 1 if any is.
#
#   scripts/check_layers.sh [SRC_DIR]
set -uo pipefail
src=${1:-$(cd "$(dirname "$0")/.." && pwd)/src}

declare -A allowed=(
  [parallel]="parallel"
  [formats]="formats parallel platform/cpu_features.h platform/system.h platform/files.h platform/memory.h"
  [tint]="tint parallel platform/cpu_features.h"
  [document]="document formats tint parallel"
  [platform]="platform"
  [shell]="shell platform document formats tint"
  [ui]="ui shell platform document formats tint"
  [app]="app ui shell platform document formats tint"
  [cli]="cli platform document formats tint"
  [thumbnailer]="thumbnailer platform document formats tint"
)
# Rooms that must run without a display.
windowless="parallel formats tint document cli thumbnailer"
# The operating system's own headers, POSIX and Windows (and the toolkit's way in to the latter).
system_headers='(unistd|fcntl|dirent|langinfo|pthread|poll|spawn|termios|pwd|grp|dlfcn|sched|syslog|netdb|libgen|glob|wordexp|ftw|mntent|utmp|windows|winbase|winnt|shlobj|shellapi|shlwapi|objbase|winsock2|ws2tcpip|io|direct|process)\.h|(sys|arpa|netinet|linux|mach)/[^>]+|wx/msw/[^>]+'
window_headers='wx/(frame|dialog|window|panel|control|button|menu|toolbar|dc|dcclient|dcbuffer|dcgraph|sizer|msgdlg|filedlg|dirdlg|progdlg|app|statusbr|splitter|textctrl|stattext|clipbrd|dnd|timer|artprov|settings|sysopt|display|toplevel|bmpbndl|bitmap|icon)\.h'

failures=0
report() {
  echo "$1: $2" >&2
  failures=$((failures + 1))
}

for dir in "$src"/*/; do
  room=$(basename "$dir")
  if [ -z "${allowed[$room]+set}" ]; then
    report "$dir" "a room the layering check does not know; add it to scripts/check_layers.sh"
    continue
  fi
  while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    text=${rest#*:}
    included=$(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/p' <<<"$text")
    target=${included%%/*}
    # A bare name is a file of the same folder.
    [ "$target" = "$included" ] && continue
    case " ${allowed[$room]} " in
      *" $target "* | *" $included "*) ;;
      *) report "$file:$line" "$room may not include \"$included\" (allowed: ${allowed[$room]})" ;;
    esac
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$dir" --include='*.h' --include='*.cpp' --include='*.in')

  if [ "$room" != platform ]; then
    while IFS= read -r hit; do
      file=${hit%%:*}
      rest=${hit#*:}
      report "$file:${rest%%:*}" "$room may not include a system header: ${rest#*:} (system calls live in src/platform/)"
    done < <(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*<($system_headers)>" "$dir" --include='*.h' \
      --include='*.cpp' --include='*.h.in' --include='*.cpp.in')
  fi

  if [[ " $windowless " == *" $room "* ]]; then
    while IFS= read -r hit; do
      file=${hit%%:*}
      rest=${hit#*:}
      report "$file:${rest%%:*}" "$room runs without windows; it may not include ${rest#*:}"
    done < <(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*<$window_headers>" "$dir")
  fi
done

if [ "$failures" -gt 0 ]; then
  echo "error: $failures include(s) break the layering of src/" >&2
  exit 1
fi
