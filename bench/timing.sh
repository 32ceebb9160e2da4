# Sourced by the bench scripts: timings of a command run $runs times, its output and exit status
# left aside (zentara-dump --diff exits 1 when the files differ).

# The median wall time in milliseconds.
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

# Median wall time and median CPU time (user + system) in milliseconds of a command run $runs
# times, as "WALL CPU". CPU time stays meaningful when other work shares the machine.
measure_ms() {
  local samples=()
  for _ in $(seq "$runs"); do
    samples+=("$( { TIMEFORMAT='%3R %3U %3S'; time "$@" >/dev/null 2>&1; } 2>&1 || true)")
  done
  local wall cpu
  wall=$(printf '%s\n' "${samples[@]}" | awk '{ print $1 * 1000 }' | sort -n |
    awk -v n="$runs" 'NR == int((n + 1) / 2) { printf "%.1f", $1 }')
  cpu=$(printf '%s\n' "${samples[@]}" | awk '{ print ($2 + $3) * 1000 }' | sort -n |
    awk -v n="$runs" 'NR == int((n + 1) / 2) { printf "%.1f", $1 }')
  echo "$wall $cpu"
}
