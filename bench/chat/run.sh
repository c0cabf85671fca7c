#!/usr/bin/env bash
# Builds and runs the chat benchmarks on a private 1920x1080 Xvfb.
# Usage: bench/chat/run.sh [build folder, default build/bench] [rounds] [screenshots, default 200]
#        [seconds of flooding, default 30]
set -euo pipefail
source "$(dirname "$0")/../support/bench_env.sh"
bench_build chat_roundtrip_bench chat_launch_bench chat_memory_bench chat_flood_bench
"$xvfb" "$build/bench/chat/chat_roundtrip_bench" 500 "${2:-5}"
"$xvfb" "$build/bench/chat/chat_launch_bench" "$launcher" "$reference" "${2:-10}"
"$xvfb" "$build/bench/chat/chat_memory_bench" "$launcher" "$build/bin/parvilon_devserver" "${3:-200}"
"$xvfb" "$build/bench/chat/chat_flood_bench" "${4:-30}"
