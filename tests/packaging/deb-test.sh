#!/usr/bin/env bash
# Builds the Debian package from a copy of the sources the Debian way, checks
# its name, version, dependencies and files, checks that the [run] part of
# tools/debian-packages.txt covers its build and its dependencies and brings
# nothing that changes the machine for other programs (run-part-test.py),
# runs lintian on it, and unpacks it into a throwaway root (dpkg -x: nothing
# is installed on the machine) to check what the desktop and the user get.
# Usage: deb-test.sh SOURCE_DIR VERSION ICON_CHECK
# Exits 77 (skipped) only where dpkg-buildpackage is not installed.
set -euo pipefail
source=$1 version=$2 icon_check=$3

fail() { echo "FAIL: $*" >&2; exit 1; }
if ! command -v dpkg-buildpackage >/dev/null; then
  echo "SKIP: dpkg-buildpackage is not installed (tools/setup installs it)"
  exit 77
fi
for tool in dpkg-parsechangelog lintian appstreamcli desktop-file-validate lexgrog; do
  command -v "$tool" >/dev/null || fail "$tool is missing: run tools/setup --tests"
done

# One version: the project's, with the Debian revision 1, in debian/changelog too.
changelog=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
[ "$changelog" = "$version-1" ] || fail "debian/changelog says $changelog, the project is at $version (want $version-1)"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
trap 'exit 1' INT TERM HUP

# A copy without the build trees: dpkg-buildpackage writes into the source
# folder and puts the package beside it.
mkdir "$tmp/src"
tar -C "$source" --exclude=./build --exclude=./.git --exclude='./obj-*' --exclude=./debian/.debhelper \
  --exclude=./debian/quoravex --exclude=./debian/tmp -cf - . | tar -C "$tmp/src" -xf -
arch=$(dpkg --print-architecture)
# Without its tests (tools/build-debs builds it with them): what nocheck
# leaves out, and the package all the same.
(cd "$tmp/src" && DEB_BUILD_OPTIONS="parallel=$(nproc) nocheck" dpkg-buildpackage -us -uc -b) >"$tmp/build.log" 2>&1 ||
  { tail -n 60 "$tmp/build.log"; fail "dpkg-buildpackage failed"; }
if grep -q -e 'tests passed' -e 'gtest' "$tmp/build.log"; then fail "nocheck built or ran tests"; fi
deb="$tmp/quoravex_${version}-1_${arch}.deb"
[ -f "$deb" ] || fail "no $(basename "$deb"); built: $(cd "$tmp" && ls -- *.deb)"
echo "built $(basename "$deb")"

# Dependencies: the packages of the libraries it links, whatever this release
# names them (Debian 13 renamed libasound2 to libasound2t64), and nothing of
# what the tests and the development need.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Version)" = "$version-1" ] || fail "Version: $(field Version)"
names() { tr ',|' '\n\n' | sed -e 's/(.*)//' -e 's/[[:space:]]//g' -e 's/:any$//' | grep -v '^$' || true; }
depends=$(field Depends | names)
recommends=$(field Recommends | names)
owner() { dpkg-query -S "$(readlink -f "$(ldconfig -p | awk -v lib="$1" '$1 == lib {print $NF; exit}')")" | cut -d: -f1; }
for library in libQt6Widgets.so.6 libQt6Svg.so.6 libasound.so.2 libxkbcommon-x11.so.0 libwayland-client.so.0; do
  needed=$(owner "$library")
  [ -n "$needed" ] || fail "no package holds $library"
  grep -qx "$needed" <<<"$depends" || fail "Depends lacks $needed ($library): $(field Depends)"
done
listed=$(sed -e 's/#.*//' -e 's/[[:space:]]//g' "$source/tools/debian-packages.txt" | grep -v -e '^$' -e '^\[')
for name in $depends; do
  if grep -qx "$name" <<<"$listed"; then fail "Depends names $name, a package of the build and test list"; fi
done
# What ./tools/run-trainer installs, the list's [run] part, builds the package
# and gives it all it depends on, and changes nothing for other programs.
python3 "$source/tests/packaging/run-part-test.py" "$source/tools/debian-packages.txt" "$source/debian/control" "$deb" ||
  fail "the run part of tools/debian-packages.txt"
for name in $recommends; do
  case $name in xdg-utils | fonts-liberation2 | qt6-wayland | qt6-translations-l10n) ;; *) fail "Recommends $name" ;; esac
done

# The files, all under /usr.
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$tmp/files"
outside=$(grep -v -e '^/$' -e '^/usr/' "$tmp/files" || true)
[ -z "$outside" ] || fail "files outside /usr: $outside"
app_id=org.quoravex.Quoravex
for path in /usr/bin/quoravex /usr/share/quoravex/Help.txt /usr/share/applications/$app_id.desktop \
  /usr/share/metainfo/$app_id.metainfo.xml /usr/share/icons/hicolor/scalable/apps/quoravex.svg \
  /usr/share/man/man1/quoravex.1.gz /usr/share/man/ru/man1/quoravex.1.gz /usr/share/doc/quoravex/copyright; do
  grep -qx "$path" "$tmp/files" || fail "the package lacks $path"
done

# lintian: no errors; its warnings are printed for the log.
lintian --fail-on error --tag-display-limit 0 "$deb" >"$tmp/lintian.log" 2>&1 || { cat "$tmp/lintian.log"; fail "lintian"; }
sed 's/^/lintian: /' "$tmp/lintian.log"

# Unpacked into a throwaway root: what the menu and the user get.
root="$tmp/root"
dpkg -x "$deb" "$root"
entry="$root/usr/share/applications/$app_id.desktop"
report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"
value() { sed -n "s/^$1=//p" "$entry"; }
[ "$(value Exec)" = /usr/bin/quoravex ] || fail "Exec=$(value Exec)"
[ "$(value Path)" = /usr/share/quoravex ] || fail "Path=$(value Path)"
cmp -s "$root/usr/share/quoravex/Help.txt" "$source/Help.txt" || fail "Help.txt differs"
report=$(appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml" 2>&1) ||
  fail "appstreamcli validate: $report"
grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/$app_id.metainfo.xml" || fail "the listing's release is not $version"
# The licence, stated alike in the listing and in the package's copyright.
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$root/usr/share/metainfo/$app_id.metainfo.xml" ||
  fail "the listing states no GPL-3.0-or-later"
grep -qx 'License: GPL-3.0-or-later' "$root/usr/share/doc/quoravex/copyright" || fail "the copyright states no GPL-3.0-or-later"
for size in 16 22 24 32 48 64 128 256; do
  "$icon_check" "$source/data/quoravex.svg" "$size" "$root/usr/share/icons/hicolor/${size}x$size/apps/quoravex.png" >/dev/null ||
    fail "icon at $size"
done
for page in man1 ru/man1; do
  name=$(lexgrog "$root/usr/share/man/$page/quoravex.1.gz" 2>&1) || fail "lexgrog $page: $name"
  [[ "$name" == *'"quoravex - '* ]] || fail "$page/quoravex.1 has no NAME line: $name"
done
# The packaged program answers its command line, without a display.
program="$root/usr/bin/quoravex"
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --version)" = "Quoravex $version" ] || fail "--version"
set +e
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" >/dev/null 2>"$tmp/stderr"
status=$?
set -e
[ "$status" = 1 ] || fail "without a display: exit $status, $(cat "$tmp/stderr")"
echo "checked $(grep -c '' "$tmp/files") paths of $(basename "$deb")"
