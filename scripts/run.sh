#!/usr/bin/env bash
# Sets up and builds the program, then shows FILE: the desktop program opens it, or with --dump
# zentara-dump prints every page of it.
# Usage: scripts/run.sh FILE
#        scripts/run.sh --dump FILE [--json]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

. "$root/scripts/utf8-locale.sh"
say() { echo "[zentara] $*" >&2; }

# Quiet once built; the first run says what it does, and shows the build's progress.
bash "$root/scripts/setup.sh"
build="$root/build-release"
if [ ! -f "$build/build.ninja" ]; then
  say "configuring the release build in $build"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZENTARA_BUILD_TESTS=OFF >/dev/null
fi
if ! ninja -C "$build" -n 2>/dev/null | grep -q '^ninja: no work to do'; then
  say "building (the first time takes a few minutes)"
  cmake --build "$build" -j 2 >&2
  say "built"
fi

usage="usage: scripts/run.sh FILE | scripts/run.sh --dump FILE [--json]"
if [ $# -eq 0 ]; then
  echo "$usage" >&2
  exit 2
fi
if [ "$1" = "--dump" ]; then
  shift
  if [ $# -eq 0 ]; then
    echo "$usage" >&2
    exit 2
  fi
  file="$1"
  shift
  exec "$build/src/cli/zentara-dump" "$@" "$file"
fi
exec "$build/src/app/zentara" "$1"
