#!/usr/bin/env bash
# Builds and runs the chat benchmarks on a private 1920x1080 Xvfb.
# Usage: bench/chat/run.sh [build folder, default build/bench] [rounds]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/bench}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPARVILON_BENCH=ON >/dev/null
cmake --build "$build" --target chat_roundtrip_bench chat_launch_bench -j "$(nproc)"
"$root/tests/support/with-xvfb.sh" "$build/bench/chat/chat_roundtrip_bench" 500 "${2:-5}"
"$root/tests/support/with-xvfb.sh" "$build/bench/chat/chat_launch_bench" \
  "$build/bin/PParvilonApp" "$build/bench/runtime/minimal_webengine" "${2:-10}"
