#!/usr/bin/env bash
# Builds and runs the attachments benchmark on a private 1920x1080 Xvfb.
# Usage: bench/attachments/run.sh [build folder, default build/bench] [rounds]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/bench}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPARVILON_BENCH=ON >/dev/null
cmake --build "$build" --target attachments_bench parvilon_devserver -j "$(nproc)"
exec "$root/tests/support/with-xvfb.sh" "$build/bench/attachments/attachments_bench" "$build/bin/parvilon_devserver" "${2:-15}"
