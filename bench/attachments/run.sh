#!/usr/bin/env bash
# Builds and runs the attachments benchmark on a private 1920x1080 Xvfb.
# Usage: bench/attachments/run.sh [build folder, default build/bench] [rounds]
set -euo pipefail
source "$(dirname "$0")/../support/bench_env.sh"
bench_build attachments_bench parvilon_devserver
exec "$xvfb" "$build/bench/attachments/attachments_bench" "$build/bin/parvilon_devserver" "${2:-15}"
