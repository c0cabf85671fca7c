#!/usr/bin/env bash
# The Wine runner must never report a pass for a program that is not a 64-bit PE (wine64 runs a
# 32-bit one as a silent success) nor for a gtest run that printed no passed test.
#   wine_run_guard.sh WINE_RUN PREFIX PROGRAM.exe
set -uo pipefail
wine_run=$1 prefix=$2 program=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cp "$program" "$tmp/x86.exe"
pe=$(od -An -tu4 -j 60 -N4 "$program" | tr -d ' ')
printf '\x4c\x01' | dd of="$tmp/x86.exe" bs=1 seek=$((pe + 4)) conv=notrunc status=none
"$wine_run" --prefix "$prefix" "$tmp/x86.exe" && fail "a 32-bit machine type passed"
printf 'MZ not a program' > "$tmp/text.exe"
"$wine_run" --prefix "$prefix" "$tmp/text.exe" && fail "a text file passed"

# The helper exits 0 without printing anything.
PARVILON_CMDLINE_OUT="$tmp/out.txt" "$wine_run" --prefix "$prefix" "$program" --gtest_filter=Any.Test \
  && fail "a silent exit 0 passed as a gtest run"
PARVILON_CMDLINE_OUT="$tmp/out.txt" "$wine_run" --prefix "$prefix" "$program" \
  || fail "the unchanged 64-bit program did not run"
[ -s "$tmp/out.txt" ] || fail "the program did not really run"
echo "guard holds"
