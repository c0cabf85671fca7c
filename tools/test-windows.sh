#!/usr/bin/env bash
# Compiles every Qt source of the launcher for 64-bit Windows with mingw-w64 (syntax only, with
# the moc and uic output of the Linux build in build/dev), then cross-builds the OS layer and its
# tests and runs them under Wine; the last lines are CTest's summary. Installs the compiler and
# Wine when they are missing (they are in the test-only package list).
# Usage: test-windows.sh [BUILD_DIR]   (default build/windows)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
source "$root/tools/steps.sh"
build=${1:-$root/build/windows}
jobs=$(nproc)

bash "$root/tools/install-deps.sh" --tests

linux_build=$root/build/dev
step "Linux configure for the compile check (build/dev)" cmake --preset dev
mapfile -t generators < <(ninja -C "$linux_build" -t targets all |
  grep -o '^\(parvilon_[a-z0-9_]*\|PParvilonApp\)_autogen' | sort -u)
step "moc and uic of the Linux build" cmake --build "$linux_build" --target "${generators[@]}"
step "compile check of the Qt sources for Windows" \
  python3 "$root/tools/windows-compile-check.py" "$linux_build" "$build/library-headers"

step "cross configure ($build)" cmake --preset windows -B "$build"
step "cross build of the OS layer and its tests" cmake --build "$build" -j "$jobs"

wine_run=("$root/tools/wine-run.sh" --prefix "$build/wineprefix")
step "Wine prefix" with_heartbeat "setting up Wine" "${wine_run[@]}" --init
trap '"${wine_run[@]}" --stop' EXIT
ctest --test-dir "$build" -j "$jobs" --timeout 120 --output-on-failure --no-tests=error
