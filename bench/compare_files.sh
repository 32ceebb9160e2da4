#!/usr/bin/env bash
# zentara-dump --diff as a whole process: the largest DLL that Wine ships, its 32-bit build against
# its 64-bit build and against a copy with two known edits, then two sparse files of 2 GiB that
# differ in one byte of their big section beside the time that cat, cmp -l and sha256sum take to
# read both once. Prints medians of several runs with their goals beside them.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-bench}"
runs=${RUNS:-11}
wine="${WINE_SAMPLES:-$HOME/.cache/zentara/samples/wine}"

bash "$root/scripts/setup.sh" libbenchmark-dev
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZENTARA_BUILD_BENCH=ON \
  -DZENTARA_BUILD_TESTS=OFF -DZENTARA_BUILD_GUI=OFF >/dev/null
cmake --build "$build" -j 2 --target zentara-dump bench_make_pe >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
dump="$build/src/cli/zentara-dump"

. "$root/bench/timing.sh"

# The differences --diff finds, as its last line says them.
found() { "$dump" --diff "$@" | tail -n 1 || true; }

# Writes bytes, given as printf escapes, over a file at an offset.
overwrite() { printf "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }

# One line: what ran, its median wall and CPU times, and a note.
row() {
  local label="$1" note="$2"
  shift 2
  read -r wall cpu <<<"$(measure_ms "$@")"
  printf '  %-44s %9s %9s  %s\n' "$label" "$wall" "$cpu" "$note"
}

echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
echo
largest="$(ls -S "$wine/x86_64-windows"/*.dll | sed -n 1p)"
name="$(basename "$largest")"
pe32="$wine/i386-windows/$name"
# The copy: another TimeDateStamp and one byte in the middle of the file.
cp "$largest" "$work/edited.dll"
pe_header=$(od -An -tu4 -j60 -N4 "$largest" | tr -d ' ')
overwrite "$work/edited.dll" $((pe_header + 8)) '\x01\x02\x03\x04'
overwrite "$work/edited.dll" $(($(stat -c %s "$largest") / 2)) '\xCC'
cat "$largest" "$pe32" "$work/edited.dll" >/dev/null
echo "$name, the largest DLL Wine ships: $(($(stat -c %s "$pe32") >> 20)) MiB (32-bit)," \
  "$(($(stat -c %s "$largest") >> 20)) MiB (64-bit)."
echo "Median of $runs runs, ms (goal: --diff under 1000):"
printf '  %-44s %9s %9s\n' "" "wall" "cpu"
row "--diff 32-bit build, 64-bit build" "$(found "$pe32" "$largest")" \
  "$dump" --diff "$pe32" "$largest"
row "--diff --json 32-bit build, 64-bit build" "" "$dump" --diff --json "$pe32" "$largest"
row "--diff 64-bit build, copy with two edits" "$(found "$largest" "$work/edited.dll")" \
  "$dump" --diff "$largest" "$work/edited.dll"

echo
# Two files of 2 GiB whose big section is a hole but for one byte of B, 1 GiB into it.
size=$((2 << 30))
"$build/bench/image/bench_make_pe" --sparse "$work/a.dll" $((size - 0x400))
cp --sparse=always "$work/a.dll" "$work/b.dll"
overwrite "$work/b.dll" $((0x400 + (1 << 30))) '\x01'
echo "Two sparse files of $((size >> 20)) MiB ($(($(du -k "$work/a.dll" | cut -f1) >> 10)) MiB of" \
  "each on disk), one byte apart."
echo "Median of $runs runs, ms (goal: --diff under reading both once):"
printf '  %-44s %9s %9s\n' "" "wall" "cpu"
row "zentara-dump --diff" "$(found "$work/a.dll" "$work/b.dll")" \
  "$dump" --diff "$work/a.dll" "$work/b.dll"
row "cat a b (reading both once)" "" cat "$work/a.dll" "$work/b.dll"
row "cmp -l a b" "" cmp -l "$work/a.dll" "$work/b.dll"
runs=3
row "sha256sum a b" "(median of 3)" sha256sum "$work/a.dll" "$work/b.dll"
