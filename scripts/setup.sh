#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build and test the project.
# Usage: scripts/setup.sh [--windows] [--package-checks] [extra-package...]
set -euo pipefail

# --windows: the MinGW-w64 cross compilers, GoogleTest's sources for them, what Qt's cross build
# takes from Debian (the host tools of the same version, zlib for MinGW, dpkg-source to unpack the
# source package), the Wine that runs the Windows build's tests (wine32 comes from the i386
# architecture), the virtual display that the desktop program's tests show their windows on, the
# icon file maker that turns the drawn icon into the programs' icon resource, and NSIS, which
# makes the installer.
# --package-checks: what the test command checks the Debian package with.
windows=()
checks=()
while [ $# -gt 0 ]; do
  case "$1" in
    --windows)
      windows=(g++-mingw-w64-i686 g++-mingw-w64-x86-64 googletest qt6-base-dev-tools libz-mingw-w64-dev
               dpkg-dev wine wine32:i386 wine64 xvfb xauth icoutils nsis) ;;
    --package-checks) checks=(lintian desktop-file-utils appstream wine64 xvfb xauth x11-utils) ;;
    *) break ;;
  esac
  shift
done

# libssl-dev: the digests of the hashes report and the signatures (OpenSSL's libcrypto); llvm:
# llvm-readobj, osslsigncode and python3-pefile: the independent readers that tests check the
# directories, the signatures and the import hash against;
# libmono-corlib4.5-dll: a real .NET assembly for the tests; help2man and librsvg2-bin: the build
# makes the man pages from the programs' help and draws the icon at its sizes; ccache: the test
# command's compiler cache.
packages=(cmake ninja-build ccache g++ pkg-config libgtest-dev libgmock-dev qt6-base-dev libssl-dev llvm
          osslsigncode python3-pefile libmono-corlib4.5-dll help2man librsvg2-bin "${windows[@]}"
          "${checks[@]}" "$@")

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Install them as root: apt-get install ${missing[*]}" >&2
  exit 1
fi

echo "[zentara] installing what this machine lacks: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
