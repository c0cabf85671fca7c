#!/usr/bin/env bash
# Sets up, builds and runs every test of the project: the Windows cross build under Wine, the
# fuzz targets, the upload worker under AddressSanitizer, then the whole Linux build, its package
# installed and run as an ordinary user, and its tests. The last
# lines are CTest's summary of the Linux build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
bash tools/test-windows.sh
bash tools/test-fuzz.sh
bash tools/test-sanitize.sh build/sanitize
jobs=$(nproc)
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$jobs"
bash tools/test-package.sh build/dev
ctest --preset dev -j "$jobs"
