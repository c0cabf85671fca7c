#!/usr/bin/env bash
# Builds and runs the start-up benchmark on a private 1920x1080 Xvfb.
# Usage: bench/runtime/run.sh [build folder, default build/bench] [rounds]
set -euo pipefail
source "$(dirname "$0")/../support/bench_env.sh"
bench_build runtime_bench
exec "$xvfb" "$build/bench/runtime/runtime_bench" "$launcher" "$reference" "${2:-10}"
