#!/usr/bin/env bash
# Cross-builds the OS layer and its tests for 64-bit Windows with mingw-w64 and runs them under
# Wine; the last lines are CTest's summary. Installs the compiler and Wine when they are missing
# (they are in the project's package list).
# Usage: test-windows.sh [BUILD_DIR]   (default build/windows)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-$root/build/windows}
jobs=$(nproc)

bash "$root/tools/install-deps.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPARVILON_OS_ONLY=ON \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$build" -j "$jobs"

wine_run=("$root/tools/wine-run.sh" --prefix "$build/wineprefix")
"${wine_run[@]}" --init
trap '"${wine_run[@]}" --stop' EXIT
ctest --test-dir "$build" -j "$jobs" --timeout 120 --output-on-failure --no-tests=error
