#!/usr/bin/env bash
# Builds and runs the service page benchmark on a private 1920x1080 Xvfb.
# Usage: bench/startup/run.sh [build folder, default build/bench] [rounds]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/bench}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPARVILON_BENCH=ON >/dev/null
cmake --build "$build" --target startup_bench -j "$(nproc)"
exec "$root/tests/support/with-xvfb.sh" "$build/bench/startup/startup_bench" \
  "$build/bin/PParvilonApp" "$build/bench/runtime/minimal_webengine" "${2:-10}"
