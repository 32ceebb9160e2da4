#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build, then the whole suite again under
# AddressSanitizer and UndefinedBehaviorSanitizer with leak detection, the Windows builds under
# Wine (the 64-bit one with the desktop program, against a Qt built once per machine), and a short
# fuzzing pass. The Qt build and the compiler cache live in the user's cache folder, so a second
# run builds only what changed.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/utf8-locale.sh
. scripts/compiler-cache.sh

bash scripts/setup.sh --windows --package-checks
bash scripts/fetch-samples.sh >/dev/null  # the real files the tests read beside crafted ones

# The Qt that the 64-bit Windows build links is built once per machine. Where it is missing, it
# builds in the background from here on at low priority, on the time that the Linux builds and
# tests leave the cores idle, and the Windows builds wait for it.
qt_output=$(mktemp -d)
setsid nice -n 10 bash scripts/build-qt-mingw.sh >"$qt_output/prefix" 2>"$qt_output/log" &
qt_build=$!
# A run that stops early stops the Qt build with it (its process group): the next run starts over.
trap 'kill -- -"$qt_build" 2>/dev/null || true; rm -rf "$qt_output"' EXIT

jobs=2
export QT_QPA_PLATFORM=offscreen
# Every build of the project: warnings fail it, and each target compiles as a few large units
# (unity build), which saves most of the time spent reading the same Qt and GoogleTest headers.
project_options=(-G Ninja -DZENTARA_WARNINGS_AS_ERRORS=ON -DCMAKE_UNITY_BUILD=ON)

# Runs a command with no locale set at all, as on a fresh server: what it runs must choose one.
without_locale() {
  local unset=()
  for name in $(env | sed -n 's/^\(LANG\|LANGUAGE\|LC_[A-Z_]*\)=.*/\1/p'); do unset+=(-u "$name"); done
  env "${unset[@]}" "$@"
}

cmake -S . -B build "${project_options[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
# Paths outside ASCII given to the programs still open, and show whole, without a locale.
without_locale ctest --test-dir build --output-on-failure -R Unicode
without_locale build/tests/app/gui_open_flow_test AFileWithAUnicodeNameOpensFromTheCommandLine

# The Debian package, unpacked and run as a user would meet it.
cmake --build build --target package
bash scripts/check-deb.sh build

cmake -S . -B build-sanitize "${project_options[@]}" -DCMAKE_BUILD_TYPE=Debug -DZENTARA_SANITIZE=ON
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

# The Windows builds (MinGW-w64): the core tests, the Win32 layers, ztv.dll, and in the 64-bit
# build the desktop program with its GUI tests and the packages (the zip and the installer), run
# under Wine in prefixes that the tests make themselves. Tests that Wine cannot run here (32-bit
# programs on a kernel without 32-bit support) are reported as skipped. The Wine tests run with no
# locale set: their runner chooses one itself.
windows_build_and_test() {
  local arch=$1
  shift
  cmake -S . -B "build-windows-$arch" "${project_options[@]}" -DCMAKE_BUILD_TYPE=Release "$@"
  cmake --build "build-windows-$arch" -j "$jobs"
  # The zip and the installer, whose test runs the installer that this made.
  if [ "$arch" = x86_64 ]; then
    cmake --build "build-windows-$arch" --target package
  fi
  without_locale ctest --test-dir "build-windows-$arch" --output-on-failure -j "$jobs" -L wine
  # CTest counts a skipped test among the passed ones in its summary line; say it plainly.
  local skipped="build-windows-$arch/Testing/Temporary/LastTestsDisabled.log"
  if [ -s "$skipped" ]; then
    echo "$arch Wine tests SKIPPED, not passed, on this machine: $(wc -l <"$skipped") of them"
  fi
}

# What needs no Qt for Windows runs first, while that Qt may still be building: the 32-bit build,
# and a short fuzzing smoke run of every target so that regressions show (fuzz/run.sh SECONDS runs
# them for as long as wanted).
windows_build_and_test i686 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake -DZENTARA_BUILD_GUI=OFF
ZENTARA_WARNINGS_AS_ERRORS=ON bash fuzz/run.sh 10

if ! wait "$qt_build"; then
  cat "$qt_output/log" >&2
  exit 1
fi
cat "$qt_output/log" >&2
qt_prefix=$(cat "$qt_output/prefix")
windows_build_and_test x86_64 -DCMAKE_TOOLCHAIN_FILE="$qt_prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake"
