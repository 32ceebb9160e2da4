#!/usr/bin/env bash
# The hex view's scans against peers on one 256 MiB block of random bytes with embedded text,
# mapped as the hex view maps a section body:
# our strings passes against GNU strings (whole processes, same lines required) and FindHexBytes
# against glibc memmem (in one process, absent patterns). Prints medians and the ratios
# peer / ours (above 1: we are faster).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD:-$root/build-bench}"
runs=${RUNS:-5}
mib=${MIB:-256}

bash "$root/scripts/setup.sh" libbenchmark-dev binutils
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZENTARA_BUILD_BENCH=ON \
  -DZENTARA_BUILD_TESTS=OFF -DZENTARA_BUILD_GUI=OFF >/dev/null
cmake --build "$build" -j 2 --target hexview_peers hexview_bench >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
peers="$build/bench/hexview/hexview_peers"
block="$work/block.bin"
"$peers" make "$block" "$mib"

median() { sort -n | awk -v n="$runs" 'NR == int((n + 1) / 2) { print }'; }

# Median wall time in milliseconds of a command run $runs times, its output kept in $work/out and
# its standard error in $work/err.
median_ms() {
  local times=()
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s%N)
    "$@" >"$work/out" 2>>"$work/err"
    end=$(date +%s%N)
    times+=("$(awk -v ns=$((end - start)) 'BEGIN { printf "%.1f", ns / 1e6 }')")
  done
  printf '%s\n' "${times[@]}" | median
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
rate() { awk -v ms="$1" -v mib="$mib" 'BEGIN { printf "%.0f", mib * 1048576 / 1e6 / (ms / 1000) }'; }

echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
echo
echo "Strings of a $mib MiB block (median of $runs runs, ms; ratio = GNU / ours):"
echo "  GNU strings as a whole process; ours as a whole process (the file mapped as the hex view"
echo "  holds a section body, then the pass) and the pass alone over the mapped bytes. The two"
echo "  programs must print the same lines, or the script stops. Goal: ours as a whole process at"
echo "  least 13x GNU strings."
printf '  %-8s %-20s %9s %9s %7s %9s %7s %10s\n' pass "GNU strings" "GNU" "ours" ratio "pass" ratio "pass MB/s"
for pass in ascii unicode; do
  gnu_args=(-a -n 3)
  [ "$pass" = unicode ] && gnu_args+=(-e l)
  theirs=$(median_ms strings "${gnu_args[@]}" "$block")
  mv "$work/out" "$work/gnu.txt"
  : >"$work/err"
  ours=$(median_ms "$peers" strings "$pass" "$block")
  scan=$(median <"$work/err")
  cmp -s "$work/out" "$work/gnu.txt" || { echo "  $pass: the lines differ from GNU strings" >&2; exit 1; }
  printf '  %-8s %-20s %9s %9s %6sx %9s %6sx %10s\n' "$pass" "${gnu_args[*]}" "$theirs" "$ours" \
    "$(ratio "$theirs" "$ours")" "$scan" "$(ratio "$theirs" "$scan")" "$(rate "$scan")"
done

echo
echo "FindHexBytes against glibc memmem on the same mapped block, best of 7 in one process"
echo "(goal: a ratio of at least 1):"
"$peers" find "$block" | sed 's/^/  /'
echo
"$build/bench/hexview/hexview_bench" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
