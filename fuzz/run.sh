#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer, seeds
# each with files made by the project's PE builder, and runs each target for SECONDS.
# Usage: fuzz/run.sh SECONDS [TARGET...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"
seconds="${1:?usage: fuzz/run.sh SECONDS [TARGET...]}"
shift

bash "$root/scripts/setup.sh" clang libclang-rt-14-dev
# ZENTARA_WARNINGS_AS_ERRORS=ON in the environment fails the build on any warning, as the test
# command wants.
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZENTARA_FUZZ=ON -DZENTARA_BUILD_TESTS=OFF -DZENTARA_BUILD_GUI=OFF \
  -DZENTARA_WARNINGS_AS_ERRORS="${ZENTARA_WARNINGS_AS_ERRORS:-OFF}" >/dev/null
cmake --build "$build" -j 2

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(find "$build/fuzz" -maxdepth 1 -type f -name 'fuzz_*' -executable \
    ! -name fuzz_make_seeds -printf '%f\n' | sort)
fi

seeds="$build/seeds"
rm -rf "$seeds"
"$build/fuzz/fuzz_make_seeds" "$seeds"

status=0
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  echo "== $target for ${seconds}s"
  if ! "$build/fuzz/$target" "$corpus" "$seeds/$target" -max_total_time="$seconds" \
      -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/$target-" \
      2>"$build/$target.log"; then
    echo "$target FAILED; see $build/$target.log" >&2
    tail -n 40 "$build/$target.log" >&2
    status=1
  else
    grep -E 'stat::number_of_executed_units|Done' "$build/$target.log" | tail -n 2
  fi
done
exit $status
