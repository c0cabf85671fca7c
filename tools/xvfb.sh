# Sourced by the scripts that start a private X server (the tests' with-xvfb.sh, the demo).
#
#   start_xvfb [WRAPPER... --] XVFB_ARGUMENTS...
#
# Starts Xvfb in the background on a free display and sets XVFB_PID and XVFB_DISPLAY (the
# number, without ":"); returns non-zero when no server came up (each try waits 30 s at most).
# WRAPPER is a command that runs Xvfb (e.g. "setpriv --pdeathsig KILL"). Xvfb's own output is
# dropped.
#
# Without PARVILON_DISPLAY_BASE, Xvfb takes the lowest free display itself (-displayfd), so
# parallel runs never collide. With it, the display is the first free one of
# :PARVILON_DISPLAY_BASE .. :PARVILON_DISPLAY_BASE+PARVILON_DISPLAY_COUNT-1 (64 numbers unless
# PARVILON_DISPLAY_COUNT says otherwise), for a machine where other X servers come and go.
start_xvfb() {
  local wrapper=() i
  for ((i = 1; i <= $#; i++)); do
    if [ "${!i}" = -- ]; then
      wrapper=("${@:1:i-1}")
      shift "$i"
      break
    fi
  done
  local fifo fd
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  exec {fd}<>"$fifo"
  rm -f "$fifo"

  # Xvfb picks its own display: five tries, as one that ends while it starts (its keyboard map
  # now and then fails to compile on a busy machine) is gone for no lasting reason.
  local candidates=("" "" "" "" "")
  if [ -n "${PARVILON_DISPLAY_BASE:-}" ]; then
    case "$PARVILON_DISPLAY_BASE${PARVILON_DISPLAY_COUNT:-64}" in
      *[!0-9]*) echo "PARVILON_DISPLAY_BASE and PARVILON_DISPLAY_COUNT must be numbers" >&2; exec {fd}>&-; return 2 ;;
    esac
    candidates=()
    local n
    for ((n = PARVILON_DISPLAY_BASE; n < PARVILON_DISPLAY_BASE + ${PARVILON_DISPLAY_COUNT:-64}; n++)); do
      candidates+=(":$n")
    done
  fi

  local display line part deadline
  for display in "${candidates[@]}"; do
    # shellcheck disable=SC2086
    "${wrapper[@]}" Xvfb $display -displayfd "$fd" "$@" </dev/null >/dev/null 2>&1 &
    XVFB_PID=$!
    deadline=$((SECONDS + 30))
    line=""
    # A display in use ends that server at once; a free one answers with its number. A read that
    # times out keeps what it got of the line, so the pieces are put together.
    while [ $SECONDS -lt $deadline ] && kill -0 "$XVFB_PID" 2>/dev/null; do
      part=""
      if read -r -t 0.2 part <&"$fd"; then
        line+=$part
        break
      fi
      line+=$part
    done
    if [[ "$line" =~ ^[0-9]+$ ]]; then
      XVFB_DISPLAY=$line
      exec {fd}>&-
      return 0
    fi
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
  done
  exec {fd}>&-
  XVFB_PID=""
  return 1
}
