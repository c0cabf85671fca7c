#!/usr/bin/env bash
# Builds the upload worker, multipart post and proxy tests with AddressSanitizer and UBSan in a build
# folder of their own (the sanitize preset) and runs them. (ThreadSanitizer cannot see the hand-over
# through Qt's event queue in an uninstrumented Qt, so it reports that hand-over itself; ASan catches
# a completion that touches a freed worker.)
# Usage: tools/test-sanitize.sh [build folder, default build/sanitize]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source tools/steps.sh
build=${1:-$root/build/sanitize}
step "sanitizer configure ($build)" cmake --preset sanitize -B "$build"
step "sanitizer build" cmake --build "$build" -j "$(nproc)" \
  --target attachments_worker_test attachments_post_test attachments_proxy_test parvilon_devserver
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1
ctest --test-dir "$build" -R 'attachments_(worker|post|proxy)_test' --output-on-failure
