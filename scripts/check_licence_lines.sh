#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that every text file git tracks starts with the project's licence
# line, in its language's comment syntax:
#
#   // SPDX-License-Identifier: GPL-3.0-or-later            C, C++
#   # SPDX-License-Identifier: GPL-3.0-or-later             CMake, shell, Python, desktop entries...
#   <!-- SPDX-License-Identifier: GPL-3.0-or-later -->      XML, SVG
#
# on the first line, or on the second after a "#!" line or an XML
# declaration. The software-centre metadata is CC0-1.0 instead, as AppStream
# wants it free for any catalogue to take (its metadata_license). Files whose
# format has no comments (Markdown, JSON, the test tables, fuzz seeds, the
# licence texts) and binary files are left out.
# Every file that fails is named; the exit status is 1 if any does.
#
#   scripts/check_licence_lines.sh [REPOSITORY]
set -uo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root" || exit 1
if ! files=$(git ls-files 2>/dev/null) || [ -z "$files" ]; then
  echo "$root: not a git checkout; no files to check" >&2
  exit 77
fi

line='SPDX-License-Identifier: GPL-3.0-or-later'
failures=0
while IFS= read -r file; do
  case "$file" in
    COPYING | data/copyright | *.md | *.json | *.tsv | fuzz/seeds/* | tests/corpus/* | data/creatures1-palette.txt) continue ;;
  esac
  [ -f "$file" ] || continue                 # deleted in the working tree
  grep -Iq . "$file" 2>/dev/null || continue # binary or empty
  head=$(head -n 2 "$file")
  first=${head%%$'\n'*}
  case "$first" in
    '#!'* | '<?xml '*) [[ "$head" == *$'\n'* ]] && first=${head#*$'\n'} || first= ;;
  esac
  expected=$line
  case "$file" in *.metainfo.xml | *.metainfo.xml.in) expected='SPDX-License-Identifier: CC0-1.0' ;; esac
  case "$first" in
    "// $expected" | "# $expected" | "<!-- $expected -->") ;;
    *)
      echo "$file: does not start with its licence line ($expected)" >&2
      failures=$((failures + 1))
      ;;
  esac
done <<<"$files"
exit $((failures > 0))
