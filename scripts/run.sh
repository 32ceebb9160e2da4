#!/usr/bin/env bash
# Sets up and builds the program, then shows FILE: zentara-dump prints every page of it.
# Usage: scripts/run.sh FILE [--json]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZENTARA_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build-release" -j 2 >/dev/null

if [ $# -eq 0 ]; then
  echo "usage: scripts/run.sh FILE [--json]" >&2
  exit 2
fi
file="$1"
shift
exec "$root/build-release/src/cli/zentara-dump" "$@" "$file"
