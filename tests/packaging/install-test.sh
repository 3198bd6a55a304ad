#!/usr/bin/env bash
# Installs the build into a temporary prefix, checks what the desktop needs of
# it, then uninstalls by the install manifest as the README says.
# Usage: install-test.sh BUILD_DIR SOURCE_DIR ICON_CHECK BINDIR DATADIR
set -euo pipefail
build=$1 source=$2 icon_check=$3 bindir=$4 datadir=$5

fail() { echo "FAIL: $*" >&2; exit 1; }
command -v desktop-file-validate >/dev/null || fail "desktop-file-validate is missing: run tools/setup"

tmp=$(mktemp -d)
# A space in the prefix makes the desktop entry quote its Exec path.
prefix="$tmp/pre fix"
# `cmake --install` always writes its manifest into the build tree: move the
# one a real install left there aside (renaming works even when sudo made it
# root's) and put it back after.
manifest="$build/install_manifest.txt"
kept="$manifest.before-packaging-test"
[ -e "$manifest" ] && mv "$manifest" "$kept"
restore() {
  if [ -e "$kept" ]; then mv "$kept" "$manifest"; else rm -f "$manifest"; fi
  rm -rf "$tmp"
}
trap restore EXIT
trap 'exit 1' INT TERM HUP

cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" || { cat "$tmp/install.log"; fail "install failed"; }
cp "$manifest" "$tmp/manifest"

program="$prefix/$bindir/quoravex"
[ -f "$program" ] && [ -x "$program" ] || fail "no executable $program"

entry="$prefix/$datadir/applications/quoravex.desktop"
[ -f "$entry" ] || fail "no desktop entry $entry"
report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"
value() { sed -n "s/^$1=//p" "$entry"; }
[ "$(value Exec)" = "\"$program\"" ] || fail "Exec=$(value Exec) does not start $program"
[ "$(value Terminal)" = false ] || fail "Terminal=$(value Terminal)"
[[ "$(value Categories)" == *Education\;* ]] || fail "Categories=$(value Categories)"
# The program opens Help.txt from its working folder.
help_dir=$(value Path)
cmp -s "$help_dir/Help.txt" "$source/Help.txt" || fail "Path=$help_dir holds no copy of Help.txt"
[ "$help_dir" = "$prefix/$datadir/quoravex" ] || fail "Path=$help_dir is not $prefix/$datadir/quoravex"

icon="$prefix/$datadir/icons/hicolor/32x32/apps/$(value Icon).png"
"$icon_check" "$icon" "$source/data/quoravex.xpm" || fail "icon $icon"

# The manifest lists exactly the installed files, and removing them leaves none.
diff <(sort "$tmp/manifest") <(find "$prefix" ! -type d | sort) || fail "the manifest is not the installed files"
xargs -d '\n' rm -- <"$tmp/manifest"
left=$(find "$prefix" ! -type d)
[ -z "$left" ] || fail "left after uninstalling: $left"
echo "installed, checked and uninstalled: $(grep -c "" "$tmp/manifest") files"
