#!/usr/bin/env bash
# Sets up, builds and runs every test of the project: the Windows cross build under Wine, the
# fuzz targets, the upload worker under AddressSanitizer, then the whole Linux build (the dev
# preset: warnings are errors), clang-tidy over its sources, its package installed and run as an
# ordinary user, and its tests.
# Each step prints its name when it starts and its time when it ends; CTest's summary of the
# Linux build comes last.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/steps.sh
jobs=$(nproc)
start=$SECONDS
step "Debian packages (build, demo and tests)" bash tools/install-deps.sh --tests
step "Windows check" bash tools/test-windows.sh
step "fuzz targets" bash tools/test-fuzz.sh
step "sanitizers" bash tools/test-sanitize.sh build/sanitize
step "Linux configure (build/dev)" cmake --preset dev
step "Linux build" cmake --build --preset dev -j "$jobs"
step "clang-tidy" bash tools/lint.sh build/dev
step "Linux package" bash tools/test-package.sh build/dev
echo "all steps before the Linux tests: $((SECONDS - start)) s"
ctest --preset dev -j "$jobs"
