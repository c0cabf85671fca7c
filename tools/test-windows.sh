#!/usr/bin/env bash
# Compiles every Qt source of the launcher for 64-bit Windows with mingw-w64 (syntax only, with
# the moc and uic output of the Linux build in build/dev), then cross-builds the OS layer and its
# tests and runs them under Wine; the last lines are CTest's summary. Installs the compiler and
# Wine when they are missing (they are in the project's package list).
# Usage: test-windows.sh [BUILD_DIR]   (default build/windows)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-$root/build/windows}
jobs=$(nproc)

bash "$root/tools/install-deps.sh"

linux_build=$root/build/dev
cmake --preset dev >/dev/null
mapfile -t generators < <(ninja -C "$linux_build" -t targets all |
  grep -o '^\(parvilon_[a-z0-9_]*\|PParvilonApp\)_autogen' | sort -u)
cmake --build "$linux_build" --target "${generators[@]}" >/dev/null
python3 "$root/tools/windows-compile-check.py" "$linux_build" "$build/library-headers"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPARVILON_OS_ONLY=ON \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$build" -j "$jobs"

wine_run=("$root/tools/wine-run.sh" --prefix "$build/wineprefix")
"${wine_run[@]}" --init
trap '"${wine_run[@]}" --stop' EXIT
ctest --test-dir "$build" -j "$jobs" --timeout 120 --output-on-failure --no-tests=error
