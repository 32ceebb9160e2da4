#!/usr/bin/env bash
# The side-by-side performance report: builds Release, makes its inputs, runs every comparison
# with the peers and the in-process benchmarks, and writes the result with the machine it ran on
# to docs/performance.md (and to standard output).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/docs/performance.md"
export BUILD_DIR="$root/build-bench" BUILD="$root/build-bench"

# Everything the comparisons need, installed first so that no installer output lands in the report.
bash "$root/scripts/setup.sh" libbenchmark-dev pev llvm binutils

section() {
  printf '\n## %s\n\n```\n' "$1"
  shift
  "$@" 2>&1 | grep -v -e '^\*\*\*WARNING\*\*\* Library was built as DEBUG' -e '^Load Average' \
    -e 'does not support propagateSizeHints' | sed "s|$root/||g"
  printf '```\n'
}

{
  echo "# Performance"
  echo
  echo "Made by \`bash bench/report.sh\` on $(date -u +%Y-%m-%d). Medians of several runs; a ratio"
  echo "is the peer's time divided by ours, so above 1 means we are faster."
  echo
  echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'),"
  echo "$(free -g | awk '/Mem:/ { print $2 }') GiB memory, load average $(cut -d' ' -f1 /proc/loadavg) at the start."
  section "Headers: one large DLL and a thousand files" bash "$root/bench/reader_vs_peers.sh"
  section "Export and import lists" bash "$root/bench/directories_vs_peers.sh"
  section "Every part of Wine's DLLs" bash "$root/bench/image_reports_vs_peers.sh"
  section "Hex view: strings and find" bash "$root/bench/hexview_vs_peers.sh"
  section "Comparing two files" bash "$root/bench/compare_files.sh"
  section "The dump of 3,355,441 import modules without functions" bash "$root/bench/import_flood.sh"
  section "Hashes of a 1 GiB file" bash "$root/bench/file_hashes.sh"
  # The window's benchmark needs the GUI and its test fixture, so it has a build of its own.
  gui_build="$root/build-bench-gui"
  cmake -S "$root" -B "$gui_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZENTARA_BUILD_BENCH=ON \
    -DZENTARA_BUILD_TESTS=ON -DZENTARA_BUILD_GUI=ON >/dev/null
  cmake --build "$gui_build" -j 2 --target gui_lists_bench >/dev/null
  section "Large sections: the hex view, the strings window and the dump tool's strings" \
    bash "$root/bench/large_sections.sh"
  section "The window's pages: 100,000 exports, 3,355,441 modules, the largest resources, relocations, exceptions" \
    env QT_QPA_PLATFORM=offscreen "$gui_build/bench/app/gui_lists_bench"
} | tee "$out"
