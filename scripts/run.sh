#!/usr/bin/env bash
# Sets up and builds the program, then shows FILE: the desktop program opens it, or with --dump
# zentara-dump prints every page of it.
# Usage: scripts/run.sh FILE
#        scripts/run.sh --dump FILE [--json]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZENTARA_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build-release" -j 2 >/dev/null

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
  exec "$root/build-release/src/cli/zentara-dump" "$@" "$file"
fi
exec "$root/build-release/src/app/zentara" "$1"
