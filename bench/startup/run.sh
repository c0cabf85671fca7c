#!/usr/bin/env bash
# Builds and runs the service page benchmark on a private 1920x1080 Xvfb.
# Usage: bench/startup/run.sh [build folder, default build/bench] [rounds]
set -euo pipefail
source "$(dirname "$0")/../support/bench_env.sh"
bench_build startup_bench
exec "$xvfb" "$build/bench/startup/startup_bench" "$launcher" "$reference" "${2:-10}"
