#!/usr/bin/env bash
# Large sections in the windows as the user drives them, and in the dump tool: a 1 GiB section
# and a sparse one of 4 GiB - 1 in the hex view (first page, scrolling, a find through the whole
# block, both strings passes in the strings window, the dump tool's strings), and a section of
# 10 million strings in the strings window. Each run is a process of its own, so that each peak
# of resident memory (VmHWM) is its own; the issue's goals are printed beside the figures.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${GUI_BUILD:-$root/build-bench-gui}"

bash "$root/scripts/setup.sh" libbenchmark-dev
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZENTARA_BUILD_BENCH=ON \
  -DZENTARA_BUILD_TESTS=ON -DZENTARA_BUILD_GUI=ON >/dev/null
cmake --build "$build" -j 2 --target hex_view_bench bench_make_pe zentara-dump >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
make_pe="$build/bench/image/bench_make_pe"
dump="$build/src/cli/zentara-dump"
# The offscreen platform's notes about window hints are no part of the figures.
hex_view_bench() {
  QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work" "$build/bench/app/hex_view_bench" "$@" 2>&1 |
    grep -v 'does not support propagateSizeHints'
}

echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
"$make_pe" "$work/gib.dll" 1073741824 1
"$make_pe" --sparse "$work/sparse.dll" 4294967295
"$make_pe" --lines "$work/lines.dll" 10000000 29
# Every file is read once first, so that each figure is taken with the file in the page cache.
for file in gib sparse lines; do cat "$work/$file.dll" >/dev/null; done
for file in gib sparse; do
  echo
  echo "$file.dll: $(($(stat -c %s "$work/$file.dll") >> 20)) MiB," \
    "$(($(du -k "$work/$file.dll" | cut -f1) >> 10)) MiB of it on disk"
  hex_view_bench view "$work/$file.dll"
  hex_view_bench strings both "$work/$file.dll"
  /usr/bin/time -f "  zentara-dump --strings both --section 1: %e s, peak resident memory %M KiB" \
    "$dump" --strings both --section 1 "$work/$file.dll" >/dev/null
done
echo
echo "lines.dll: one section of 10,000,000 strings of 29 letters"
hex_view_bench strings ascii "$work/lines.dll"
/usr/bin/time -f "  zentara-dump --strings ascii --section 1: %e s, peak resident memory %M KiB" \
  "$dump" --strings ascii --section 1 "$work/lines.dll" >/dev/null
