#!/usr/bin/env bash
# Installs the build into a temporary prefix, checks what the desktop needs of
# it (entry, icons, listing, manual pages, Help.txt), then uninstalls by the
# install manifest as the README says.
# Usage: install-test.sh BUILD_DIR SOURCE_DIR ICON_CHECK BINDIR DATADIR
set -euo pipefail
build=$1 source=$2 icon_check=$3 bindir=$4 datadir=$5
# A cross build's icon check runs under the tests' emulator.
read -ra emulator <<<"${QUORAVEX_TEST_EMULATOR:-}"

fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in desktop-file-validate appstreamcli lexgrog; do
  command -v "$tool" >/dev/null || fail "$tool is missing: run tools/setup --tests"
done
app_id=org.quoravex.Quoravex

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

entry="$prefix/$datadir/applications/$app_id.desktop"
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

icons="$prefix/$datadir/icons/hicolor"
cmp -s "$icons/scalable/apps/$(value Icon).svg" "$source/data/quoravex.svg" || fail "no scalable icon $(value Icon).svg"
for size in 16 22 24 32 48 64 128 256; do
  "${emulator[@]}" "$icon_check" "$source/data/quoravex.svg" "$size" "$icons/${size}x$size/apps/$(value Icon).png" || fail "icon at $size"
done

# The software centre's listing names the entry and the icon, and validates.
metainfo="$prefix/$datadir/metainfo/$app_id.metainfo.xml"
report=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $report"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" || fail "the listing names no $app_id.desktop"
grep -q "<icon type=\"stock\">$(value Icon)</icon>" "$metainfo" || fail "the listing names no icon $(value Icon)"

# Manual pages whose NAME line the man index (man -k) reads.
for page in man/man1/quoravex.1 man/ru/man1/quoravex.1; do
  name=$(lexgrog "$prefix/$datadir/$page" 2>&1) || fail "lexgrog $page: $name"
  [[ "$name" == *'"quoravex - '* ]] || fail "$page has no NAME line: $name"
done

# The manifest lists exactly the installed files, and removing them leaves none.
diff <(sort "$tmp/manifest") <(find "$prefix" ! -type d | sort) || fail "the manifest is not the installed files"
xargs -d '\n' rm -- <"$tmp/manifest"
left=$(find "$prefix" ! -type d)
[ -z "$left" ] || fail "left after uninstalling: $left"
echo "installed, checked and uninstalled: $(grep -c "" "$tmp/manifest") files"
