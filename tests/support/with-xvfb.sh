#!/usr/bin/env bash
# Runs a command on a private Xvfb screen of 1920x1080 (XVFB_WM=1 adds openbox; XVFB_SCREENS
# replaces the screen arguments, for instance "-screen 0 1920x1080x24 -screen 1 1280x1024x24").
# Xvfb takes a free display number itself, so parallel tests never collide; PARVILON_DISPLAY_BASE
# holds the numbers to a range (see tools/xvfb.sh).
# Everything started here is killed when this script dies, even by CTest's kill at the time
# limit, which no trap sees.
set -euo pipefail
source "$(dirname "$0")/../../tools/xvfb.sh"
read -r -a screens <<< "${XVFB_SCREENS:--screen 0 1920x1080x24}"
wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  if [ -n "${XVFB_PID:-}" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
  fi
}
trap cleanup EXIT
start_xvfb setpriv --pdeathsig KILL -- "${screens[@]}" -nolisten tcp -noreset || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$XVFB_DISPLAY"
unset WAYLAND_DISPLAY XDG_SESSION_TYPE
export QT_QPA_PLATFORM=xcb
if [ "${XVFB_WM:-0}" = 1 ]; then
  setpriv --pdeathsig KILL openbox >/dev/null 2>&1 &
  wm_pid=$!
  for _ in $(seq 300); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id #' && break
    sleep 0.1
  done
fi
setpriv --pdeathsig KILL "$@"
