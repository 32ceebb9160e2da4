#!/bin/sh
# Runs a test inside a Wine prefix of its own, made on first use.
# Usage: run_in_prefix.sh [--display] [--fresh] PREFIX win32|win64 PROGRAM [ARGUMENT...]
# A PROGRAM ending in .exe runs under Wine; anything else is a bash script that calls "$ZENTARA_WINE".
# --display: the programs show their windows on the X display in DISPLAY; without it they run
# with no display at all.
# --fresh: the prefix is made anew, as a new user's would be.
# Exits 77, which CTest reports as skipped, where Wine cannot run programs of that kind.
set -u
. "$(dirname "$0")/../../scripts/utf8-locale.sh"
display=
fresh=
while true; do
  case "$1" in
    --display) display=${DISPLAY:-} ;;
    --fresh) fresh=yes ;;
    *) break ;;
  esac
  shift
done
prefix=$1
arch=$2
shift 2
[ -n "$fresh" ] && rm -rf "$prefix"

# The loader of the prefix's kind: the plain "wine" command prefers the 32-bit one.
if [ "$arch" = win64 ] && [ -x /usr/lib/wine/wine64 ]; then
  loader=/usr/lib/wine/wine64
elif command -v wine >/dev/null 2>&1; then
  loader=$(command -v wine)
else
  echo "Wine is not installed: skipped"
  exit 77
fi

export WINEPREFIX="$prefix" WINEARCH="$arch" WINEDEBUG=-all WINELOADER="$loader" ZENTARA_WINE="$loader"
# No Mono or Gecko installers; a display only for the tests that show windows.
export WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY="$display"
unset WAYLAND_DISPLAY

# Tests of one build share the prefix; the first makes it, the others wait for it.
mkdir -p "$(dirname "$prefix")"
if ! flock "$prefix.lock" sh -c '
    [ -f "$WINEPREFIX/system.reg" ] && exit 0
    rm -rf "$WINEPREFIX"
    "$ZENTARA_WINE" wineboot --init >/dev/null 2>&1 && wineserver --wait &&
      [ -f "$WINEPREFIX/system.reg" ]'; then
  echo "Wine cannot make a $arch prefix on this machine: skipped"
  rm -rf "$prefix"
  exit 77
fi

case "$1" in
  *.exe) "$ZENTARA_WINE" "$@" ;;
  *) bash "$@" ;;
esac
status=$?
wineserver --wait
exit $status
