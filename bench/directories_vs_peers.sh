#!/usr/bin/env bash
# The export list against peers, as whole processes on a DLL with 100,000 named exports and on one
# without names, then the in-process benchmarks of the export and import lists. Prints medians of
# several runs and the ratios peer / ours (above 1: we are faster), with how many names each tool
# printed and its exit status, so that a peer that stops early is not taken for a fast one.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-bench-directories}"
runs=${RUNS:-21}

bash "$root/scripts/setup.sh" libbenchmark-dev pev llvm binutils
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZENTARA_BUILD_BENCH=ON \
  -DZENTARA_BUILD_TESTS=OFF -DZENTARA_BUILD_GUI=OFF >/dev/null
cmake --build "$build" -j 2 --target zentara-dump bench_make_export_dll directories_bench >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/bench/directories/bench_make_export_dll" "$work/named.dll" 100000
"$build/bench/directories/bench_make_export_dll" "$work/unnamed.dll" 100000 0
dump="$build/src/cli/zentara-dump"

. "$root/bench/timing.sh"

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'; }

# How many export names a tool printed, and whether it succeeded.
names_printed() {
  local count status=0
  count=$({ "$@" 2>/dev/null || true; } | { grep -o 'ZentaraBenchExport_[0-9]*' || true; } | wc -l)
  "$@" >/dev/null 2>&1 || status=$?
  echo "$count names, exit $status"
}

peers=(
  "zentara-dump --json|$dump --json"
  "readpe --exports|readpe --exports"
  "objdump -p|objdump -p"
  "llvm-readobj --coff-exports|llvm-readobj --coff-exports"
)

echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')," \
  "load $(cut -d' ' -f1-3 /proc/loadavg)"
for file in named unnamed; do
  echo
  if [ "$file" = named ]; then
    echo "DLL with 100,000 exports and 100,000 names, whole process, median of $runs runs (ms):"
  else
    echo "DLL with 100,000 exports and no names, whole process, median of $runs runs (ms):"
  fi
  printf '  %-30s %9s %9s %9s %9s  %s\n' "" wall "ratio" cpu "ratio" "output"
  ours_wall="" ours_cpu=""
  for peer in "${peers[@]}"; do
    label="${peer%%|*}"
    read -r -a command <<<"${peer#*|}"
    read -r wall cpu <<<"$(measure_ms "${command[@]}" "$work/$file.dll")"
    printed=$(names_printed "${command[@]}" "$work/$file.dll")
    if [ -z "$ours_wall" ]; then
      ours_wall=$wall ours_cpu=$cpu
    fi
    printf '  %-30s %9s %9s %9s %9s  %s\n' "$label" "$wall" "x$(ratio "$wall" "$ours_wall")" \
      "$cpu" "x$(ratio "$cpu" "$ours_cpu")" "$printed"
  done
done

echo
peak=$(/usr/bin/time -f %M "$dump" --json "$work/named.dll" 2>&1 >/dev/null | tail -1)
echo "Peak memory of zentara-dump --json on the named DLL: ${peak} KiB"
echo
"$build/bench/directories/directories_bench" --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true
