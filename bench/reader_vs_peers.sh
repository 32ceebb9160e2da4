#!/usr/bin/env bash
# The reader against peers, as whole processes on one large DLL and over a thousand files in one
# process, plus peak memory and the in-process benchmark. Prints medians of several runs and the
# ratios peer / ours (above 1: we are faster).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-bench"
runs=${RUNS:-21}

bash "$root/scripts/setup.sh" libbenchmark-dev pev llvm
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZENTARA_BUILD_BENCH=ON \
  -DZENTARA_BUILD_TESTS=OFF -DZENTARA_BUILD_GUI=OFF >/dev/null
cmake --build "$build" -j 2 --target zentara-dump bench_make_pe reader_bench >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/bench/image/bench_make_pe" "$work/big.dll" 26214400 8
mkdir "$work/many"
"$build/bench/image/bench_make_pe" "$work/many" 65536 12 1000
dump="$build/src/cli/zentara-dump"

# Median wall time in milliseconds of a command run $runs times.
median_ms() {
  local times=()
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    times+=($(( (end - start) / 1000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk -v n="$runs" 'NR == int((n + 1) / 2) { printf "%.2f", $1 / 1000 }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
echo
echo "One 25 MiB DLL, whole process (median of $runs runs, ms):"
ours=$(median_ms "$dump" --json "$work/big.dll")
readpe_ms=$(median_ms readpe "$work/big.dll")
llvm_ms=$(median_ms llvm-readobj --file-headers --sections "$work/big.dll")
printf '  %-50s %8s\n' "zentara-dump --json" "$ours"
printf '  %-50s %8s  (x%s)\n' "readpe" "$readpe_ms" "$(ratio "$readpe_ms" "$ours")"
printf '  %-50s %8s  (x%s)\n' "llvm-readobj --file-headers --sections" "$llvm_ms" "$(ratio "$llvm_ms" "$ours")"

echo
echo "1000 files in one process (median of 5 runs, ms per file):"
runs=5
ours_batch=$(median_ms "$dump" --json "$work"/many/*.dll)
llvm_batch=$(median_ms llvm-readobj --file-headers --sections "$work"/many/*.dll)
printf '  %-50s %8s\n' "zentara-dump --json" "$(awk -v t="$ours_batch" 'BEGIN { printf "%.4f", t / 1000 }')"
printf '  %-50s %8s  (x%s)\n' "llvm-readobj --file-headers --sections" \
  "$(awk -v t="$llvm_batch" 'BEGIN { printf "%.4f", t / 1000 }')" "$(ratio "$llvm_batch" "$ours_batch")"

echo
peak=$(/usr/bin/time -f %M "$dump" --json "$work/big.dll" 2>&1 >/dev/null | tail -1)
echo "Peak memory of zentara-dump --json on the 25 MiB DLL: ${peak} KiB"
echo
"$build/bench/image/reader_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
