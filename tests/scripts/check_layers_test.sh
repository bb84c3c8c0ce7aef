#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The layering check passes on the tree as it is, and names the file and line
# of every include that breaks the picture in a copy made to break it.
#   check_layers_test.sh SOURCE_DIR
set -uo pipefail
root=$1
check=$root/scripts/check_layers.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/tessaloom-layers.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

"$check" "$root/src" || fail "the tree itself breaks the layering"

cp -r "$root/src" "$work/src"
echo '#include "ui/main_frame.h"' >>"$work/src/formats/registry.h"
echo '#include "shell/settings.h"' >>"$work/src/cli/cli_main.cpp"
echo '#include "document/sprite_document.h"' >>"$work/src/platform/platform.h"
echo '#include <wx/frame.h>' >>"$work/src/document/document_names.cpp"
echo '#include "platform/platform.h"' >>"$work/src/thumbnailer/thumbnail.cpp"
# The core may ask platform which kernels to use, and nothing else of it.
echo '#include "platform/platform.h"' >>"$work/src/tint/hsl.h"
# System calls live in platform only.
echo '#include <sys/stat.h>' >>"$work/src/formats/limits.cpp"
echo '#include <windows.h>' >>"$work/src/ui/file_failure.cpp"
echo '#include <unistd.h>' >>"$work/src/platform/cpu_features.cpp"
out=$("$check" "$work/src" 2>&1)
[ $? -eq 1 ] || fail "a broken tree passes"
expect() { grep -qF "$1" <<<"$out" || fail "no report of $1"; }
expect "formats/registry.h:$(wc -l <"$work/src/formats/registry.h"): formats may not include \"ui/main_frame.h\""
expect "cli/cli_main.cpp:$(wc -l <"$work/src/cli/cli_main.cpp"): cli may not include \"shell/settings.h\""
expect "platform/platform.h:$(wc -l <"$work/src/platform/platform.h"): platform may not include"
expect "document/document_names.cpp:$(wc -l <"$work/src/document/document_names.cpp"): document runs without windows"
expect "tint/hsl.h:$(wc -l <"$work/src/tint/hsl.h"): tint may not include \"platform/platform.h\""
expect "formats/limits.cpp:$(wc -l <"$work/src/formats/limits.cpp"): formats may not include a system header"
expect "ui/file_failure.cpp:$(wc -l <"$work/src/ui/file_failure.cpp"): ui may not include a system header"
grep -q 'thumbnail.cpp' <<<"$out" && fail "the thumbnailer may use platform"
grep -q 'cpu_features.cpp' <<<"$out" && fail "platform may use the system"
[ "$(grep -c 'may not include' <<<"$out")" -eq 7 ] || fail "expected exactly 7 reports:"$'\n'"$out"
exit $((failures > 0))
