#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build, then the whole suite again under
# AddressSanitizer and UndefinedBehaviorSanitizer with leak detection, the Windows build under
# Wine, and a short fuzzing pass.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh --windows

jobs=2
export QT_QPA_PLATFORM=offscreen

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZENTARA_SANITIZE=ON
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

# The Windows builds (MinGW-w64): the core tests, the Win32 layers, ztv.dll and the shell front,
# run under Wine in prefixes that the tests make themselves. Tests that Wine cannot run here (32-bit
# programs on a kernel without 32-bit support) are reported as skipped.
for arch in i686 x86_64; do
  cmake -S . -B "build-windows-$arch" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="cmake/mingw-w64-$arch.cmake"
  cmake --build "build-windows-$arch" -j "$jobs"
  ctest --test-dir "build-windows-$arch" --output-on-failure -j "$jobs" -L wine
  # CTest counts a skipped test among the passed ones in its summary line; say it plainly.
  skipped="build-windows-$arch/Testing/Temporary/LastTestsDisabled.log"
  if [ -s "$skipped" ]; then
    echo "$arch Wine tests SKIPPED, not passed, on this machine: $(wc -l <"$skipped") of them"
  fi
done

# A short fuzzing smoke run of every target, so that regressions show; fuzz/run.sh SECONDS runs
# them for as long as wanted.
bash fuzz/run.sh 10
