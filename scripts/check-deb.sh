#!/usr/bin/env bash
# Checks the Debian package that `cmake --build BUILD --target package` made: its fields and
# contents, lintian, the desktop entry and AppStream metadata, and the programs run from the
# unpacked package (the dump tool's version, a dump of a real DLL, the window on a file) with a
# home folder of their own, which they must leave empty.
# Usage: scripts/check-deb.sh BUILD
set -euo pipefail
build=$(cd "${1:?usage: scripts/check-deb.sh BUILD}" && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb="$build/zentara_${version}_amd64.deb"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check-deb: $*" >&2; exit 1; }
[ -f "$deb" ] || fail "no package $deb"

# The fields, with the dependencies that dpkg-shlibdeps found in the programs.
[ "$(dpkg-deb -f "$deb" Package)" = zentara ] || fail "wrong package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "wrong version"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libqt6widgets6; do
  [[ "$depends" == *"$library "* ]] || fail "Depends lacks $library: $depends"
done

expected="./usr/bin/zentara
./usr/bin/zentara-dump
./usr/share/applications/zentara.desktop
./usr/share/doc/zentara/README.md
./usr/share/doc/zentara/changelog.gz
./usr/share/doc/zentara/copyright
./usr/share/icons/hicolor/128x128/apps/zentara.png
./usr/share/icons/hicolor/16x16/apps/zentara.png
./usr/share/icons/hicolor/22x22/apps/zentara.png
./usr/share/icons/hicolor/24x24/apps/zentara.png
./usr/share/icons/hicolor/256x256/apps/zentara.png
./usr/share/icons/hicolor/32x32/apps/zentara.png
./usr/share/icons/hicolor/48x48/apps/zentara.png
./usr/share/icons/hicolor/64x64/apps/zentara.png
./usr/share/icons/hicolor/scalable/apps/zentara.svg
./usr/share/man/man1/zentara-dump.1.gz
./usr/share/man/man1/zentara.1.gz
./usr/share/metainfo/org.example.zentara.metainfo.xml"
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)
[ "$files" = "$expected" ] || fail "contents differ:
$(diff <(echo "$expected") <(echo "$files") || true)"

# lintian says what Debian's policy asks; errors fail the check, the rest is shown.
lintian --fail-on error --no-tag-display-limit "$deb"

root="$work/root"
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/zentara.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.example.zentara.metainfo.xml" >/dev/null

home="$work/home"
mkdir -p "$home"
run() { env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME HOME="$home" "$@"; }
[ "$(run "$root/usr/bin/zentara-dump" --version)" = "zentara-dump $version" ] ||
  fail "zentara-dump --version"
# The desktop program answers --version without a display.
[ "$(run env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/zentara" --version)" = "zentara $version" ] ||
  fail "zentara --version"

dll=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/kernel32.dll
[ -f "$dll" ] || fail "no DLL of Wine's at $dll (the wine64 package)"
run "$root/usr/bin/zentara-dump" --json "$dll" >"$work/dump.json"
grep -q '"kind":"pe32+"' "$work/dump.json" || fail "the dump of $dll is no PE32+ image"
grep -q '"machine_name":"AMD64"' "$work/dump.json" || fail "the dump of $dll names no AMD64"

# The window, on a display of its own, names the file in its caption once it has loaded it.
cp "$dll" "$work/kernel32.dll"
title="Zentara  -  [$work/kernel32.dll]"
run xvfb-run --auto-servernum bash -c '
  QT_QPA_PLATFORM=xcb "$1" "$2" & program=$!
  for _ in $(seq 600); do
    if xwininfo -root -tree | grep -qF "\"$3\""; then kill $program; wait $program; exit 0; fi
    sleep 0.1
  done
  kill $program
  exit 1' check "$root/usr/bin/zentara" "$work/kernel32.dll" "$title" ||
  fail "the window did not show $work/kernel32.dll"

leftovers=$(find "$home" -mindepth 1)
[ -z "$leftovers" ] || fail "the programs wrote into the home folder: $leftovers"
echo "check-deb: $(basename "$deb") passed"
