#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build/fuzz (a build of its own, the libraries under
# test instrumented too) and runs each for about FUZZ_SECONDS (30) seconds, all at once. Inputs
# kept under fuzz/regressions/<target>/ run first. Exit status 0 only when no target crashed and
# no sanitizer reported anything; the findings are left in build/fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/steps.sh

seconds=${FUZZ_SECONDS:-30}
build=build/fuzz
targets=(fuzz_command_line fuzz_str_to_str_array fuzz_get_valor_parametro fuzz_text_file fuzz_upload_answer fuzz_notificacao
         fuzz_parametros_vnc fuzz_launch_value)

step "fuzz configure ($build)" cmake --preset fuzz
step "fuzz build" cmake --build "$build" --target "${targets[@]}" -j "$(nproc)"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$build/artifacts" "$build/logs"

status=0
for t in "${targets[@]}"; do
  shopt -s nullglob
  kept=(fuzz/regressions/"$t"/*)
  shopt -u nullglob
  if ((${#kept[@]})) && ! "$build/fuzz/$t" "${kept[@]}" >"$build/logs/$t-regressions.txt" 2>&1; then
    echo "FAIL $t: a kept regression input fails again (see $build/logs/$t-regressions.txt)"
    status=1
  fi
done

echo "==> fuzzing ${#targets[@]} targets at once for ${seconds} s"
pids=()
for t in "${targets[@]}"; do
  corpus=$build/corpus/$t
  mkdir -p "$corpus"
  "$build/fuzz/$t" -max_total_time="$seconds" -timeout=10 -artifact_prefix="$build/artifacts/$t-" \
    "$corpus" fuzz/corpus/"$t" >"$build/logs/$t.txt" 2>&1 &
  pids+=($!)
done
wait_for_targets() {
  for i in "${!targets[@]}"; do
    t=${targets[$i]}
    if wait "${pids[$i]}"; then
      echo "ok   $t: $(grep -Eo 'Done [0-9]+ runs in [0-9]+ second\(s\)' "$build/logs/$t.txt" | tail -1 || true)"
    else
      echo "FAIL $t: see $build/logs/$t.txt and $build/artifacts/"
      status=1
    fi
  done
}
with_heartbeat fuzzing wait_for_targets
exit $status
