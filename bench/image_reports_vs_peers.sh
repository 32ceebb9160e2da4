#!/usr/bin/env bash
# Every part of every DLL that Wine ships (its x86-64 and i386 folders), dumped by one process per
# folder, beside two others given the same files: the dump as it was before any part of the image
# beyond the header pages was reported (commit 932a25a, built from that commit's tree into a
# folder of its own, so the baseline is that program and not an option of this one), and
# llvm-readobj asked for every part that it reads. Goals: at most 1.5 times the baseline, and
# faster than llvm-readobj. Prints medians of several runs, the ratios and each tool's output size
# and exit status, checks that the dump still starts each file with the baseline's lines, and
# then where the time goes: each report described in process.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-bench-reports}"
baseline_commit=932a25a
baseline_build="${BASELINE_BUILD_DIR:-$root/build-bench-baseline-$baseline_commit}"
runs=${RUNS:-7}
wine="${WINE_SAMPLES:-${ZENTARA_SAMPLES:-${XDG_CACHE_HOME:-$HOME/.cache}/zentara/samples}/wine}"

command -v llvm-readobj >/dev/null && [ -e /usr/include/benchmark/benchmark.h ] ||
  bash "$root/scripts/setup.sh" llvm libbenchmark-dev
# Builds the targets of a tree in Release.
configure() {
  local source="$1" folder="$2"
  shift 2
  cmake -S "$source" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZENTARA_BUILD_TESTS=OFF \
    -DZENTARA_BUILD_GUI=OFF "$@" >/dev/null
}
configure "$root" "$build" -DZENTARA_BUILD_BENCH=ON
cmake --build "$build" -j 2 --target zentara-dump reports_bench >/dev/null
# The baseline's tree is taken from the repository once and kept beside its build.
if [ ! -x "$baseline_build/src/cli/zentara-dump" ]; then
  rm -rf "$baseline_build-source"
  mkdir -p "$baseline_build-source"
  git -C "$root" archive "$baseline_commit" | tar -x -C "$baseline_build-source"
  configure "$baseline_build-source" "$baseline_build"
  cmake --build "$baseline_build" -j 2 --target zentara-dump >/dev/null
fi
dump="$build/src/cli/zentara-dump"
baseline="$baseline_build/src/cli/zentara-dump"

. "$root/bench/timing.sh"

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'; }

# What a tool printed for the files, and whether it succeeded.
printed() {
  local bytes status=0
  bytes=$({ "$@" 2>/dev/null || true; } | wc -c)
  "$@" >/dev/null 2>&1 || status=$?
  echo "$((bytes / 1024)) KiB out, exit $status"
}

readobj_parts=(--file-headers --sections --coff-exports --coff-imports --coff-debug-directory
  --coff-tls-directory --coff-load-config --coff-basereloc --unwind --coff-resources)

# Times a tool on the folder's files, kept under a key.
declare -A wall cpu output
measure() {
  local key="$1"
  shift
  read -r "wall[$key]" "cpu[$key]" <<<"$(measure_ms "$@" "${files[@]}")"
  output[$key]="$(printed "$@" "${files[@]}")"
}
# One line: a tool's times and their ratios to those of the tool it is set against.
row() {
  local label="$1" key="$2" against="$3"
  printf '  %-44s %9s %9s %9s %9s  %s\n' "$label" "${wall[$key]}" \
    "x$(ratio "${wall[$key]}" "${wall[$against]}")" "${cpu[$key]}" \
    "x$(ratio "${cpu[$key]}" "${cpu[$against]}")" "${output[$key]}"
}

echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')," \
  "load $(cut -d' ' -f1-3 /proc/loadavg)"
for folder in x86_64-windows i386-windows; do
  mapfile -t files < <(ls "$wine/$folder"/*.dll)
  size=$(du -cm "${files[@]}" | tail -n 1 | cut -f1)
  measure old_text "$baseline"
  measure old_json "$baseline" --json
  measure text "$dump"
  measure json "$dump" --json
  measure readobj llvm-readobj "${readobj_parts[@]}"
  echo
  echo "Wine's $folder: ${#files[@]} DLLs, $size MiB, one process, median of $runs runs (ms):"
  printf '  %-44s %9s %9s %9s %9s  %s\n' "" wall "ratio" cpu "ratio" "output"
  row "baseline: zentara-dump at $baseline_commit" old_text old_text
  row "baseline: zentara-dump --json at $baseline_commit" old_json old_json
  row "zentara-dump, every part" text old_text
  row "zentara-dump --json, every part" json old_json
  row "llvm-readobj, the parts it reads" readobj text
  same=0
  for file in "${files[@]}"; do
    old="$(LC_ALL=C "$baseline" "$file" 2>/dev/null || true)"
    new="$("$dump" "$file" 2>/dev/null | LC_ALL=C head -c "$(printf %s "$old" | wc -c)" || true)"
    [ "$new" = "$old" ] && same=$((same + 1))
  done
  echo "  the dump starts with the baseline's text for $same of ${#files[@]} files"
done
echo
echo "Ratios: a dump's time over the baseline's in the same form (goal: at most x1.50);"
echo "llvm-readobj's over the text dump's (goal: above x1.00, that is llvm-readobj slower)."
echo
echo "Each report described in process, every DLL of a folder per iteration:"
ZENTARA_SAMPLES="$(dirname "$wine")" "$build/bench/directories/reports_bench" \
  --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
