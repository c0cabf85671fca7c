#!/usr/bin/env bash
# Runs clang-tidy 14 with the checked-in .clang-tidy over the project's own sources (src/ and
# the development service) and fails on any warning. Needs a configured and built Linux tree
# (default build/dev) for its compile_commands.json and the generated form headers.
#   tools/lint.sh [BUILD_DIR] [FILE...]     files default to every source of src/ and tools/devserver/
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/dev}" && pwd)
shift || true
if [ ! -f "$build/compile_commands.json" ]; then
  echo "lint: no compile_commands.json in $build; configure and build first" >&2
  exit 2
fi
if [ $# -gt 0 ]; then
  files=("$@")
else
  files=("$root/src/" "$root/tools/devserver/")
fi
jobs=$(nproc)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
run-clang-tidy-14 -quiet -j "$jobs" -p "$build" "${files[@]}" >"$log" 2>&1 || status=$?
# A header's warning is reported once for every file that includes it; count each once.
warnings=$(sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error): ' | sort -u || true)
count=$(printf '%s' "$warnings" | grep -c . || true)
if [ "$count" -gt 0 ] || [ "$status" -ne 0 ]; then
  printf '%s\n' "$warnings"
  [ "$count" -gt 0 ] || sed 's/\x1b\[[0-9;]*m//g' "$log" | tail -20
  echo "lint: clang-tidy reports $count warnings"
  exit 1
fi
echo "lint: clang-tidy reports 0 warnings"
