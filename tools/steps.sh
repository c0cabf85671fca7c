# Sourced by the set-up and test scripts: a long step says its name when it starts and its time
# when it ends.
#
#   step NAME COMMAND [ARGS...]        runs the command between the two lines; its status is the step's
#   with_heartbeat NAME COMMAND...     for a command that prints nothing for long: a line every 10 s

step() {
  local name=$1 start=$SECONDS rc=0
  shift
  echo "==> $name"
  "$@" || rc=$?
  if [ "$rc" -eq 0 ]; then
    echo "<== $name: $((SECONDS - start)) s"
  else
    echo "<== $name: FAILED (exit $rc) after $((SECONDS - start)) s"
  fi
  return "$rc"
}

with_heartbeat() {
  local name=$1 start=$SECONDS rc=0 ticker
  shift
  # The ticker's sleep holds none of our streams, so a reader of our output never waits on it.
  (while sleep 10 </dev/null >/dev/null 2>&1; do echo "    ... $name: $((SECONDS - start)) s"; done) &
  ticker=$!
  "$@" || rc=$?
  kill "$ticker" 2>/dev/null || true
  wait "$ticker" 2>/dev/null || true
  return "$rc"
}
