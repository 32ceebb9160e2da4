#!/usr/bin/env bash
# Builds Qt for the 64-bit MinGW-w64 cross build from Debian's own qt6-base source: static, with only
# what zentara.exe and its tests use, against the host tools of the same Qt version. A machine builds
# it once: the install lands in a cache folder outside the checkout, named after the Qt version and a
# stamp of the toolchain and the configure options, and moves into place only when complete.
# Prints the install folder on standard output; progress goes to standard error.
# Usage: scripts/build-qt-mingw.sh [--print-prefix]
#   --print-prefix  print where the install belongs and exit, without building
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

say() { echo "[qt-mingw] $*" >&2; }
fail() {
  say "$*"
  exit 1
}

host_qt=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null) ||
  fail "qt6-base-dev is not installed (scripts/setup.sh --windows installs it)"
qt_version=${host_qt%%+*}

# Everything the build depends on goes into the stamp: the toolchain files, these options and the
# source package's version.
options=(
  -DBUILD_SHARED_LIBS=OFF
  -DCMAKE_BUILD_TYPE=Release
  -DQT_BUILD_EXAMPLES=OFF
  -DQT_BUILD_TESTS=OFF
  -DQT_BUILD_BENCHMARKS=OFF
  -DFEATURE_system_zlib=ON
  -DFEATURE_sql=OFF
  -DFEATURE_network=OFF
  -DFEATURE_dbus=OFF
  -DFEATURE_opengl=OFF
  -DINPUT_opengl=no
  -DFEATURE_printsupport=OFF
  -DFEATURE_concurrent=OFF
  -DFEATURE_xml=OFF
  -DFEATURE_vulkan=OFF
  -DFEATURE_direct2d=OFF
  # Qt 6.4 compiles the DirectWrite 3 font database only together with Direct2D, yet the windows
  # plugin asks for it whenever DirectWrite 3 is on: without Direct2D it would not link.
  -DFEATURE_directwrite3=OFF
  -DFEATURE_jpeg=OFF
  -DFEATURE_gif=OFF
  -DFEATURE_tabletevent=OFF
  -DFEATURE_testlib=ON
  -DFEATURE_widgets=ON
  # Parts of Gui and Widgets that the program never uses: leaving them out shortens the build that
  # a fresh machine makes once. The windows plugin itself stays whole.
  -DFEATURE_graphicsview=OFF
  -DFEATURE_graphicseffect=OFF
  -DFEATURE_mdiarea=OFF
  -DFEATURE_pdf=OFF
  -DFEATURE_textodfwriter=OFF
  -DFEATURE_textmarkdownreader=OFF
  -DFEATURE_textmarkdownwriter=OFF
  -DFEATURE_sessionmanager=OFF
  -DFEATURE_colordialog=OFF
  -DFEATURE_fontdialog=OFF
  -DFEATURE_wizard=OFF
  -DBUILD_WITH_PCH=ON
)
toolchain_files=("$root/cmake/mingw-w64-common.cmake" "$root/cmake/mingw-w64-x86_64.cmake")
stamp=$( (printf '%s\n' "$host_qt" "${options[@]}"; cat "${toolchain_files[@]}") | sha256sum | cut -c1-12)

cache="${XDG_CACHE_HOME:-$HOME/.cache}/zentara"
prefix="$cache/qt-$qt_version-mingw-x86_64-$stamp"
if [ "${1:-}" = --print-prefix ]; then
  echo "$prefix"
  exit 0
fi
if [ -f "$prefix/lib/cmake/Qt6/qt.toolchain.cmake" ]; then
  echo "$prefix"
  exit 0
fi

mkdir -p "$cache"
# One build at a time; a run that waited finds the install the other one made.
exec 9>"$cache/.build-qt.lock"
flock 9
if [ -f "$prefix/lib/cmake/Qt6/qt.toolchain.cmake" ]; then
  echo "$prefix"
  exit 0
fi
# What an interrupted build left is never taken for an install; clear it away.
rm -rf "$cache"/.build-qt-*
work=$(mktemp -d "$cache/.build-qt-XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM
say "building Qt $qt_version for x86_64 Windows once into $prefix"
say "this takes a long time (see the README); the cache makes every later run skip it"

# The source package needs a deb-src line for the machine's own Debian mirror.
if ! apt-get source --print-uris qt6-base >/dev/null 2>&1; then
  [ "$(id -u)" -eq 0 ] ||
    fail "no source package for qt6-base: add deb-src lines for your Debian mirror to the apt sources (as root) and run apt-get update"
  say "adding deb-src lines for the configured Debian mirrors"
  bash "$root/scripts/add-deb-src.sh"
  apt-get update -q >&2
  apt-get source --print-uris qt6-base >/dev/null 2>&1 ||
    fail "apt-get source qt6-base still finds no source package: check the deb-src lines in /etc/apt"
fi
command -v dpkg-source >/dev/null || fail "dpkg-source is missing: install dpkg-dev"

say "fetching the qt6-base source package"
(cd "$work" && apt-get source -q --only-source "qt6-base=$host_qt" >&2 2>&1 ||
  apt-get source -q --only-source qt6-base >&2 2>&1) || fail "apt-get source qt6-base failed"
source_dir=$(find "$work" -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)
[ -n "$source_dir" ] || fail "the qt6-base source package did not unpack"
grep -q "set(QT_REPO_MODULE_VERSION \"$qt_version\")" "$source_dir/.cmake.conf" ||
  fail "the qt6-base source is not Qt $qt_version, the version of the host tools"

say "configuring (about two minutes)"
# The install's qt.toolchain.cmake loads the toolchain file named here; builds against it name the
# checkout's own copy through QT_CHAINLOAD_TOOLCHAIN_FILE.
if ! cmake -S "$source_dir" -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DQT_HOST_PATH=/usr \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  "${options[@]}" >"$work/configure.log" 2>&1; then
  tail -n 40 "$work/configure.log" >&2
  fail "configuring Qt failed (the whole log was in $work/configure.log)"
fi

say "building (progress every 5 percent)"
# Ninja's status lines are "[done/total] ..."; print one line per 5 percent of the steps.
if ! cmake --build "$work/build" -j "${ZENTARA_JOBS:-2}" 2>&1 | tee "$work/build.log" |
  awk -F'[][/]' '/^\[[0-9]+\/[0-9]+\]/ {
      percent = int(100 * $2 / $3)
      if (percent >= next_mark) { printf "[qt-mingw] %3d%% (%s of %s steps)\n", percent, $2, $3 > "/dev/stderr"; next_mark = percent - percent % 5 + 5 }
    }'; then
  grep -B2 -A20 -m3 -E 'error|FAILED' "$work/build.log" >&2 || tail -n 40 "$work/build.log" >&2
  fail "building Qt failed"
fi

say "installing"
DESTDIR="$work/stage" cmake --install "$work/build" >"$work/install.log" 2>&1 ||
  fail "installing Qt failed"
# Only a complete install takes the stamped name.
rm -rf "$prefix"
mv "$work/stage$prefix" "$prefix"
say "done: $prefix"
echo "$prefix"
