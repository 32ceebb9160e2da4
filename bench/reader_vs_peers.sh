#!/usr/bin/env bash
# The reader against peers, as whole processes on one large DLL and over a thousand files in one
# process, plus peak memory and the in-process benchmark. Prints medians of several runs and the
# ratios peer / ours (above 1: we are faster).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-bench"
runs=${RUNS:-21}

bash "$root/scripts/setup.sh" libbenchmark-dev pev llvm binutils
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZENTARA_BUILD_BENCH=ON \
  -DZENTARA_BUILD_TESTS=OFF -DZENTARA_BUILD_GUI=OFF >/dev/null
cmake --build "$build" -j 2 --target zentara-dump bench_make_pe reader_bench >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/bench/image/bench_make_pe" "$work/big.dll" 26214400 8
mkdir "$work/many"
"$build/bench/image/bench_make_pe" "$work/many" 65536 12 1000
dump="$build/src/cli/zentara-dump"

. "$root/bench/timing.sh"

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
echo
llvm_headers=(llvm-readobj --file-headers --sections)
llvm_all=(llvm-readobj --file-headers --sections --coff-exports --coff-imports)

echo "One 25 MiB DLL, whole process (median of $runs runs, ms):"
ours=$(median_ms "$dump" --json "$work/big.dll")
printf '  %-70s %8s\n' "zentara-dump --json" "$ours"
for peer in "readpe" "objdump -p" "${llvm_headers[*]}" "${llvm_all[*]}"; do
  # shellcheck disable=SC2086
  peer_ms=$(median_ms $peer "$work/big.dll")
  printf '  %-70s %8s  (x%s)\n' "$peer" "$peer_ms" "$(ratio "$peer_ms" "$ours")"
done

echo
echo "1000 files in one process (median of 5 runs, ms per file):"
runs=5
per_file() { awk -v t="$1" 'BEGIN { printf "%.4f", t / 1000 }'; }
ours_batch=$(median_ms "$dump" --json "$work"/many/*.dll)
printf '  %-70s %8s\n' "zentara-dump --json" "$(per_file "$ours_batch")"
for peer in "objdump -p" "${llvm_headers[*]}" "${llvm_all[*]}"; do
  # shellcheck disable=SC2086
  peer_batch=$(median_ms $peer "$work"/many/*.dll)
  printf '  %-70s %8s  (x%s)\n' "$peer" "$(per_file "$peer_batch")" "$(ratio "$peer_batch" "$ours_batch")"
done

echo
peak=$(/usr/bin/time -f %M "$dump" --json "$work/big.dll" 2>&1 >/dev/null | tail -1)
echo "Peak memory of zentara-dump --json on the 25 MiB DLL: ${peak} KiB"
echo
"$build/bench/image/reader_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
