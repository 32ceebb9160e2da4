#!/usr/bin/env bash
# The dump tool on a file of 64 MiB whose import directory names 3,355,441 modules without
# functions: wall time and peak memory of the text and the JSON forms (goals: under 2 s, and a
# peak that does not grow with the number of modules, under 32 MB), with the line that says where
# the listing stopped.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-bench-directories}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZENTARA_BUILD_BENCH=ON \
  -DZENTARA_BUILD_TESTS=OFF -DZENTARA_BUILD_GUI=OFF >/dev/null
cmake --build "$build" -j 2 --target zentara-dump bench_make_import_flood >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/bench/directories/bench_make_import_flood" "$work/flood.dll" 3355441
dump="$build/src/cli/zentara-dump"

echo "File: $(stat -c %s "$work/flood.dll") bytes, 3355441 import descriptors"
for form in text json; do
  options=()
  [ "$form" = json ] && options=(--json)
  read -r wall peak <<<"$(/usr/bin/time -f '%e %M' "$dump" "${options[@]}" "$work/flood.dll" \
    2>&1 >"$work/out.$form" | tail -1)"
  echo "  zentara-dump ${options[*]:-(text)}: ${wall} s, peak ${peak} KiB," \
    "$(wc -c <"$work/out.$form") bytes of output"
done
grep -o 'Listing stopped[^\n]*' "$work/out.text"
grep -o '"imports_stopped":{[^}]*}' "$work/out.json"
