#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Debian package from the already built tree (cpack, no second
# build) and checks it with the ecosystem's own tools: lintian, appstreamcli,
# desktop-file-validate, dpkg-deb, man and bash-completion; and that packing
# the same build again gives the same bytes.
#
#   package_test.sh BUILD_DIR VERSION
set -uo pipefail

build=$1 version=$2
for tool in cpack dpkg-deb lintian appstreamcli desktop-file-validate man bash; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/deps.sh installs it)"; exit 77; }
done
[ -f /usr/share/bash-completion/bash_completion ] || { echo "SKIP: bash-completion is not installed"; exit 77; }

source "$(dirname "$0")/../install/install_support.sh"

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "FAIL: cpack" >&2
  exit 1
fi
debs=("$work"/out/tessaloom_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: no single tessaloom_*.deb: ${debs[*]}" >&2; exit 1; }
deb=${debs[0]}

# Reproducible: a second packing, a second later so that the time of packing
# would show, gives the same bytes; every file is dated by the source date.
sleep 1.1
if cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/again" >"$work/cpack.log" 2>&1; then
  cmp -s "$deb" "$work/again/$(basename "$deb")" || fail "two packings of one build differ"
else
  cat "$work/cpack.log" >&2
  fail "the second cpack"
fi
epoch=$(cat "$build/source-date-epoch")
stamp=$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M')
times=$(dpkg-deb --fsys-tarfile "$deb" | tar -tv --full-time --utc | awk '{print $4 " " substr($5, 1, 5)}' | sort -u)
[ "$times" = "$stamp" ] || fail "the package's files are dated $times, not the source date $stamp"

# The control fields the package promises.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tessaloom ] || fail "Package is '$(field Package)'"
[[ "$(field Version)" =~ ^$version-[1-9][0-9]*$ ]] || fail "Version is '$(field Version)', not $version with a Debian revision"
[ "$(field Section)" = graphics ] || fail "Section is '$(field Section)'"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer is '$(field Maintainer)'"
# dpkg-shlibdeps found the libraries the programs link.
for lib in libc6 libstdc++6 libwxgtk3.2; do
  field Depends | grep -q "$lib" || fail "Depends lacks $lib: $(field Depends)"
done
# The triggers of shared-mime-info, desktop-file-utils and the icon theme
# refresh the caches: no maintainer scripts.
mkdir -p "$work/control"
dpkg-deb -e "$deb" "$work/control"
scripts=$(cd "$work/control" && ls | grep -vxE 'control|md5sums')
[ -z "$scripts" ] || fail "maintainer scripts or extra control files: $scripts"

# lintian: no errors or warnings. Its notes are shown for the record. The
# package is not uploaded to Debian's archive, so its first changelog entry
# has no ITP bug to close. Its own temporary files (a database per run) go
# in ours, which is removed.
TMPDIR="$work" lintian --fail-on error,warning --display-info --suppress-tags initial-upload-closes-no-bugs "$deb" \
  >"$work/lintian.log" 2>&1
status=$?
grep -v 'running with root privileges' "$work/lintian.log" | sed 's/^/lintian: /'
[ "$status" -eq 0 ] || fail "lintian reports errors or warnings"

# The files: exactly the install table of docs/install.md, below /usr.
root="$work/root"
dpkg-deb -x "$deb" "$root"
table=$(install_table | sed 's|^|usr/|')
[ "$(echo "$table" | wc -l)" -ge 10 ] || fail "the install table of docs/install.md was not found: $table"
shipped=$(cd "$root" && find . -type f | sed 's|^\./||' | sort)
missing=$(comm -23 <(echo "$table") <(echo "$shipped"))
extra=$(comm -13 <(echo "$table") <(echo "$shipped"))
[ -z "$missing" ] || fail "in the install table but not in the package: $missing"
[ -z "$extra" ] || fail "in the package but not in the install table: $extra"
# A package of the default build runs on every x86-64: its tool starts on an
# emulated processor without AVX2 (sanitized builds do not run there).
if grep -qx 'TESSALOOM_ARCH:STRING=' "$build/CMakeCache.txt" && grep -qx 'TESSALOOM_SANITIZE:BOOL=OFF' "$build/CMakeCache.txt" &&
  [ "$(uname -m)" = x86_64 ]; then
  qemu-x86_64 -cpu Nehalem "$root/usr/bin/tessaloom-cli" --version >/dev/null ||
    fail "the packaged tessaloom-cli does not start on a processor without AVX2"
fi

# Metadata, checked by their own validators.
metainfo="$root/usr/share/metainfo/org.orvalde.tessaloom.metainfo.xml"
desktop="$root/usr/share/applications/org.orvalde.tessaloom.desktop"
appstreamcli validate --pedantic --no-net "$metainfo" >"$work/as.log" 2>&1 ||
  { fail "appstreamcli validate --pedantic"; cat "$work/as.log" >&2; }
desktop-file-validate "$desktop" >"$work/dfv.log" 2>&1 || { fail "desktop-file-validate"; cat "$work/dfv.log" >&2; }
[ -s "$work/dfv.log" ] && { fail "desktop-file-validate hints"; cat "$work/dfv.log" >&2; }
grep -qx 'Exec=/usr/bin/tessaloom %f' "$desktop" || fail "desktop entry does not start /usr/bin/tessaloom"
grep -q "<release version=\"$version\"" "$metainfo" || fail "metainfo has no release entry for $version"
grep -qF "<launchable type=\"desktop-id\">$(basename "$desktop")</launchable>" "$metainfo" ||
  fail "metainfo's launchable is not $(basename "$desktop")"
grep -qx "<id>$(basename "$desktop" .desktop)</id>" <(sed 's/^ *//' "$metainfo") || fail "desktop file not named after the component id"
grep -qx "Icon=$(basename "$desktop" .desktop)" "$desktop" || fail "icon not named after the component id"
grep -qx '  <project_license>GPL-3.0-or-later</project_license>' "$metainfo" || fail "metainfo project_license"
# The changelog of a package with a Debian revision, made from NEWS.md: its
# first entry is this version for bookworm, signed at the source date.
changelog=$(zcat "$root/usr/share/doc/tessaloom/changelog.Debian.gz")
[ "$(head -1 <<<"$changelog")" = "tessaloom ($(field Version)) bookworm; urgency=medium" ] ||
  fail "changelog starts with '$(head -1 <<<"$changelog")'"
grep -m1 '^ -- ' <<<"$changelog" | grep -qF "  $(date -u -R -d "@$epoch")" || fail "changelog is not dated by the source date"
first_item=$(sed -n '/^- /{s/^- //;p;q}' "$(dirname "$0")/../../NEWS.md")
grep -qF "  * ${first_item:0:40}" <<<"$changelog" || fail "changelog does not hold NEWS.md's first item"
# The copyright names the programs' licence and that of the code of other
# projects compiled into them, each licence with its text or its file.
copyright="$root/usr/share/doc/tessaloom/copyright"
for files in '*' stb/stb_image.h 'nlohmann/*'; do
  grep -qxF "Files: $files" "$copyright" || fail "copyright has no Files: $files"
done
for license in GPL-3.0-or-later Expat public-domain Apache-2.0 CC0-1.0; do
  grep -qx "License: $license" "$copyright" || fail "copyright has no License: $license paragraph"
done
# The description names every format of the registry, as the metainfo does.
prose=$(sed -n 's/^set(TESSALOOM_FORMAT_PROSE \[==\[\(.*\)\]==\])$/\1/p' "$build/data/format_lists.cmake")
[ -n "$prose" ] && field Description | tr -s ' \n' '  ' | grep -qF "$prose" || fail "Description does not name the formats: $prose"
grep -qF "$prose" "$metainfo" || fail "metainfo does not name the formats: $prose"
# Every media type the desktop entry opens is provided, and no other.
desktop_types=$(grep '^MimeType=' "$desktop" | cut -d= -f2 | tr ';' '\n' | sed '/^$/d' | sort)
provided_types=$(grep -oE '<mediatype>[^<]+' "$metainfo" | sed 's/<mediatype>//' | sort)
[ "$desktop_types" = "$provided_types" ] || fail "metainfo <provides> differs from the desktop entry's MimeType"

# The programs run from the unpacked package, without a display.
bin="$root/usr/bin"
for program in tessaloom tessaloom-cli tessaloom-thumbnailer; do
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$bin/$program" --version 2>&1)
  [ "$(head -1 <<<"$out")" = "$program $version" ] && grep -q '^License GPLv3+' <<<"$out" ||
    fail "$program --version printed '$out'"
  env -u DISPLAY -u WAYLAND_DISPLAY "$bin/$program" --help >"$work/help.log" 2>&1 &&
    head -1 "$work/help.log" | grep -q "^Usage: $program" || fail "$program --help: $(head -3 "$work/help.log")"
  grep -q '^Report bugs at <https://' "$work/help.log" && grep -qF 'GPL-3.0-or-later' "$work/help.log" ||
    fail "$program --help names no licence or bug address"
done

# Each manual page renders, without complaints from man.
pages=("$root"/usr/share/man/man1/*.1.gz)
[ ${#pages[@]} -eq 3 ] || fail "expected 3 manual pages: ${pages[*]}"
for page in "${pages[@]}"; do
  name=$(basename "$page" .1.gz)
  MANWIDTH=80 man --warnings -l "$page" >"$work/man.txt" 2>"$work/man.err" || fail "man -l $name"
  [ -s "$work/man.err" ] && { fail "man warnings for $name"; cat "$work/man.err" >&2; }
  grep -q "^NAME" "$work/man.txt" && grep -q "$name" "$work/man.txt" || fail "$name page has no NAME"
  grep -q "^EXIT STATUS" "$work/man.txt" || fail "$name page has no EXIT STATUS"
  grep -q "^EXAMPLES" "$work/man.txt" || fail "$name page has no EXAMPLES"
  grep -q "^REPORTING BUGS" "$work/man.txt" && grep -q "^COPYRIGHT" "$work/man.txt" && grep -q 'GPLv3+' "$work/man.txt" ||
    fail "$name page has no REPORTING BUGS or licence"
  zcat "$page" | grep '^\.TH' | grep -qF "\"$(date -u -d "@$epoch" '+%B %Y')\"" || fail "$name page is not dated by the source date"
done
MANWIDTH=80 man -l "$root/usr/share/man/man1/tessaloom-cli.1.gz" 2>/dev/null | grep -qE '^ +--pixel-format' ||
  fail "the tessaloom-cli page does not describe the commands' options"

# The completion, sourced as bash-completion sources it, in a bash subshell,
# with the unpacked tessaloom-cli first on PATH.
completion="$root/usr/share/bash-completion/completions/tessaloom-cli"
mkdir -p "$work/files/sprites"
touch "$work/files/walk.c16" "$work/files/notes.txt"
complete_line() {
  (cd "$work/files" && PATH="$bin:$PATH" bash --norc --noprofile -c '
    source /usr/share/bash-completion/bash_completion
    source "$1"
    shift
    function=$(complete -p tessaloom-cli | sed -E "s/.* -F ([^ ]+) .*/\1/")
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    "$function" tessaloom-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf "%s\n" "${COMPREPLY[@]}" | sort' _ "$completion" "$@")
}
got=$(complete_line tessaloom-cli con)
[ "$got" = convert ] || fail "'tessaloom-cli con' completes to '$got'"
got=$(complete_line tessaloom-cli info "" | tr '\n' ' ')
[ "$got" = "sprites walk.c16 " ] || fail "'tessaloom-cli info ' offers '$got', not the sprite and the folder"
got=$(complete_line tessaloom-cli convert --format=s | tr '\n' ' ')
[ "$got" = "s16 s32 spr " ] || fail "'--format=s' completes to '$got'"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package checks passed: $(basename "$deb")"
