#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every file of the repository starts with its licence line, and the check
# names exactly the files that do not in a small repository made for it.
#   licence_lines_test.sh SOURCE_DIR
set -uo pipefail
root=$1
check=$root/scripts/check_licence_lines.sh
command -v git >/dev/null || { echo "SKIP: git is not installed"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/tessaloom-licence-lines.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

"$check" "$root"
status=$?
[ $status -eq 0 ] || [ $status -eq 77 ] || fail "files of the repository lack their licence line"

line='SPDX-License-Identifier: GPL-3.0-or-later'
repo=$work/repo
mkdir -p "$repo/src" "$repo/data"
printf '// %s\nint x;\n' "$line" >"$repo/src/good.cpp"
printf '#!/bin/sh\n# %s\necho\n' "$line" >"$repo/good.sh"
printf '<?xml version="1.0"?>\n<!-- %s -->\n<a/>\n' "$line" >"$repo/data/good.xml"
printf '# %s\n[Desktop Entry]\n' "$line" >"$repo/data/good.desktop.in"
printf '<?xml version="1.0"?>\n<!-- SPDX-License-Identifier: CC0-1.0 -->\n<component/>\n' >"$repo/data/good.metainfo.xml.in"
printf '<?xml version="1.0"?>\n<!-- %s -->\n<component/>\n' "$line" >"$repo/data/gpl.metainfo.xml"
printf '<?xml version="1.0"?>\n<!-- SPDX-License-Identifier: CC0-1.0 -->\n<a/>\n' >"$repo/data/cc0.xml"
printf '# Notes\n' >"$repo/README.md"
printf '\x89PNG\r\n\x1a\n\0\0' >"$repo/data/picture.png"
printf 'int y;\n// %s\n' "$line" >"$repo/src/late.cpp"
printf '#!/bin/sh\necho\n' >"$repo/bare.sh"
printf '<?xml version="1.0"?>\n<a/>\n' >"$repo/data/bare.xml"
printf '# SPDX-License-Identifier: MIT\n' >"$repo/other.cmake"
printf '#!/bin/sh\n' >"$repo/only-shebang.sh"
git -C "$repo" init -q && git -C "$repo" add -A || fail "git init"
printf 'int z;\n' >"$repo/untracked.cpp"
out=$("$check" "$repo" 2>&1)
[ $? -eq 1 ] || fail "files without the line pass"
for bad in src/late.cpp bare.sh data/bare.xml other.cmake only-shebang.sh data/gpl.metainfo.xml data/cc0.xml; do
  grep -q "^$bad: " <<<"$out" || fail "$bad is not reported"
done
[ "$(wc -l <<<"$out")" -eq 7 ] || fail "expected exactly 7 reports:"$'\n'"$out"
exit $((failures > 0))
