# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the install and package tests, with $build set to the build
# folder: makes the temporary folder $work, removed on exit, the failure
# counter behind fail, and install_table. Installing (cmake --install, cpack) rewrites the build's
# install_manifest.txt; the one of the user's own install is put back on exit
# so that uninstalling from it still works.
work=$(mktemp -d "${TMPDIR:-/tmp}/tessaloom-$(basename "$0" .sh).XXXXXX")
manifest="$build/install_manifest.txt"
if [ -f "$manifest" ]; then cp "$manifest" "$work/manifest.orig"; fi
restore() {
  if [ -f "$work/manifest.orig" ]; then cp "$work/manifest.orig" "$manifest"; else rm -f "$manifest"; fi
  rm -rf "$work"
}
trap restore EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# The paths of the install table in docs/install.md, relative to the prefix,
# sorted: what every install holds.
install_table() {
  grep -oE '^\| `[^`]+` \|' "$(dirname "${BASH_SOURCE[0]}")/../../docs/install.md" |
    sed -E 's/^\| `([^`]+)` \|$/\1/' | sort -u
}
