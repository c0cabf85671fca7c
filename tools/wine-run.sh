#!/usr/bin/env bash
# Runs a 64-bit Windows executable under Wine, in a Wine prefix of the build folder (never the
# home folder): the cross build's CMAKE_CROSSCOMPILING_EMULATOR.
#   wine-run.sh --prefix DIR PROGRAM.exe [ARGS...]   run (setting up the prefix when it is new)
#   wine-run.sh --prefix DIR --init                  set up the prefix and start its wineserver
#   wine-run.sh --prefix DIR --stop                  stop the prefix's wineserver
# A gtest run (--gtest_filter) passes only when the program exits 0 AND gtest printed its
# results; a program that is not a 64-bit PE (wine64 runs a 32-bit one as a silent success) fails.
# Without Wine's preloader (wine64-preloader) it runs nothing: programs would fail to start at random.
set -uo pipefail
[ "${1:-}" = --prefix ] || { echo "usage: $0 --prefix DIR (PROGRAM [ARGS...] | --init | --stop)" >&2; exit 2; }
export WINEPREFIX=$2
shift 2
export WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"
# ANSI code page 1252 and UTF-8 Unix file names (under plain C Wine cannot name "é"),
# whatever the host's locale.
export LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
# Without its preloader the loader reserves the ranges Windows programs need only after its own
# heap has been placed at random; now and then that heap covers the shared system page and the
# program fails to start, as does any process it starts. Refuse instead of failing at random.
need_preloader() {
  local preloader
  preloader=$(dirname "$(readlink -f "$wine")")/wine64-preloader
  [ -x "$preloader" ] && return 0
  echo "wine-run: $preloader is missing (Debian package wine64-preloader)" >&2
  exit 1
}

init_prefix() {
  mkdir -p "$WINEPREFIX"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.parvilon-ready" ]; then
      # Wine's services inherit open descriptors: without the redirections they keep the
      # caller's pipe (CTest's) open and it waits forever.
      wineserver -p </dev/null >/dev/null 2>&1 9>&-
      "$wine" wineboot -i </dev/null >/dev/null 2>&1 9>&-
      # Windows without any display.
      "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1
      # The desktop process of the first boot keeps the driver it started with: start anew.
      wineserver -k </dev/null >/dev/null 2>&1
      wineserver -w </dev/null >/dev/null 2>&1
      touch "$WINEPREFIX/.parvilon-ready"
    fi
    wineserver -p </dev/null >/dev/null 2>&1 9>&-
    # Its services and its desktop start with the first program that needs them, and hold that
    # program's standard streams: start them here, with none.
    "$wine" wineboot </dev/null >/dev/null 2>&1 9>&-
    setsid "$wine" explorer.exe /desktop </dev/null >/dev/null 2>&1 9>&- &
  ) 9>"$WINEPREFIX.lock"
}

case "${1:-}" in
  --init) need_preloader; init_prefix; exit 0 ;;
  --stop) wineserver -k </dev/null >/dev/null 2>&1; exit 0 ;;
  "") echo "no program given" >&2; exit 2 ;;
esac

program=$1
shift
machine=$(od -An -tx1 -j "$(( $(od -An -tu4 -j 60 -N4 "$program" 2>/dev/null || echo 0) + 4 ))" -N2 "$program" 2>/dev/null | tr -d ' \n')
if [ "$machine" != "6486" ]; then
  echo "wine-run: $program is not a 64-bit Windows executable (machine '$machine')" >&2
  exit 1
fi
need_preloader
[ -f "$WINEPREFIX/.parvilon-ready" ] || init_prefix

gtest_run=0
for a in "$@"; do
  case "$a" in --gtest_filter=*) gtest_run=1 ;; --gtest_list_tests) gtest_run=0; break ;; esac
done
if [ "$gtest_run" = 0 ]; then
  "$wine" "$program" "$@" | tr -d '\r'
  exit "${PIPESTATUS[0]}"
fi
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$wine" "$program" "$@" | tr -d '\r' | tee "$out"
rc=${PIPESTATUS[0]}
if [ "$rc" = 0 ] && ! grep -q '^\[  PASSED  \] [1-9]' "$out"; then
  echo "wine-run: exit code 0 but gtest printed no passed test" >&2
  exit 1
fi
exit "$rc"
