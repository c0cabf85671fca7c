#!/usr/bin/env bash
# Cross-builds the OS layer and its tests for 64-bit Windows with mingw-w64 and runs them under
# Wine; the last lines are CTest's summary. Installs the compiler and Wine when they are missing.
# Usage: test-windows.sh [BUILD_DIR]   (default build/windows)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-$root/build/windows}
jobs=$(nproc)

missing=()
for p in g++-mingw-w64-x86-64-posix wine64 wine; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=""; [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPARVILON_OS_ONLY=ON \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$build" -j "$jobs"

wine_run=("$root/tools/wine-run.sh" --prefix "$build/wineprefix")
"${wine_run[@]}" --init
trap '"${wine_run[@]}" --stop' EXIT
ctest --test-dir "$build" -j "$jobs" --timeout 120 --output-on-failure --no-tests=error
