#!/usr/bin/env bash
# Builds and runs the start-up benchmarks on a private 1920x1080 Xvfb: start to the chat page
# loaded, and start to the waiting picture painted (against a bare Qt Widgets window, and against
# the same window in a process linked to Qt WebEngine with its shared GL contexts).
# Usage: bench/runtime/run.sh [build folder, default build/bench] [rounds]
set -euo pipefail
source "$(dirname "$0")/../support/bench_env.sh"
bench_build runtime_bench waiting_picture_bench minimal_webengine_window
"$xvfb" "$build/bench/runtime/runtime_bench" "$launcher" "$reference" "${2:-10}"
"$xvfb" "$build/bench/runtime/waiting_picture_bench" "$launcher" "$build/bench/support/minimal_widgets" "${2:-10}"
"$xvfb" "$build/bench/runtime/waiting_picture_bench" "$launcher" "$build/bench/support/minimal_webengine_window" "${2:-10}"
