#!/usr/bin/env bash
# The hashes report of a file of 1 GiB (a PE image whose one section holds random bytes) beside
# sha256sum, md5sum and sha1sum on the same file, every run reading it warm from the page cache:
# median wall and CPU times, and the speed of zentara-dump (which prints the whole dump, the three
# digests and the checksum among it) as a share of sha256sum's (goal: at least 80 %).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-bench}"
runs=${RUNS:-7}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZENTARA_BUILD_BENCH=ON \
  -DZENTARA_BUILD_TESTS=OFF -DZENTARA_BUILD_GUI=OFF >/dev/null
cmake --build "$build" -j 2 --target zentara-dump bench_make_pe >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
dump="$build/src/cli/zentara-dump"

. "$root/bench/timing.sh"

# The headers that bench_make_pe writes before a section body at 0x400, then the body.
size=$((1 << 30))
body=$((size - 0x400))
"$build/bench/image/bench_make_pe" --sparse "$work/headers.dll" "$body"
{ head -c $((0x400)) "$work/headers.dll"; head -c "$body" /dev/urandom; } >"$work/big.dll"
rm "$work/headers.dll"
file="$work/big.dll"
cat "$file" >/dev/null

ours="$("$dump" "$file" | awk '$1 == "SHA-256:" { print $NF }')"
theirs="$(sha256sum "$file" | cut -d' ' -f1)"
[ "$ours" = "$theirs" ] || { echo "SHA-256 differs: $ours against sha256sum's $theirs" >&2; exit 1; }

echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')," \
  "load average $(cut -d' ' -f1-3 /proc/loadavg) at the start"
echo
echo "A file of $((size >> 20)) MiB of random bytes, in the page cache; the SHA-256 of the dump is" \
  "sha256sum's."
echo "Median of $runs runs, ms (goal: zentara-dump at least 80 % of sha256sum's speed):"
printf '  %-44s %9s %9s\n' "" "wall" "cpu"
declare -A wall
for tool in sha256sum md5sum sha1sum zentara-dump; do
  command=("$tool" "$file")
  [ "$tool" = zentara-dump ] && command=("$dump" "$file")
  read -r wall[$tool] cpu <<<"$(measure_ms "${command[@]}")"
  printf '  %-44s %9s %9s\n' "$tool" "${wall[$tool]}" "$cpu"
done
awk -v ours="${wall[zentara-dump]}" -v theirs="${wall[sha256sum]}" \
  'BEGIN { printf "zentara-dump at %.0f %% of sha256sum'"'"'s speed (wall)\n", 100 * theirs / ours }'
