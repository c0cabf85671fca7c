#!/usr/bin/env bash
# Runs a command in a private headless Wayland session of 1280x800 with XWayland: sway's headless
# backend, or weston's with WAYLAND_COMPOSITOR=weston, and a D-Bus session bus of its own.
# WAYLAND_PORTAL=1 (sway only) adds the desktop portal on that bus with its wlroots backend, which
# takes screenshots with grim; without it no portal answers. The command sees the session as a
# desktop's programs do: WAYLAND_DISPLAY, DISPLAY (XWayland), XDG_SESSION_TYPE=wayland,
# XDG_CURRENT_DESKTOP, DBUS_SESSION_BUS_ADDRESS.
# When the session cannot start it says why and exits 77, which the tests count as skipped.
# Everything started here ends with this script, even when CTest kills it at the time limit.
set -euo pipefail

skip() { echo "SKIPPED: no headless Wayland session: $*" >&2; exit 77; }
for program in Xwayland dbus-daemon; do
  command -v "$program" >/dev/null || skip "$program is not installed"
done

session=$(mktemp -d)
chmod 755 "$session"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$session"
}
trap cleanup EXIT

compositor_runtime="$session/compositor"
mkdir -m 700 "$compositor_runtime"
if [ "${WAYLAND_COMPOSITOR:-sway}" = weston ]; then
  command -v weston >/dev/null || skip "weston is not installed"
  env -i PATH="$PATH" HOME="$compositor_runtime" XDG_RUNTIME_DIR="$compositor_runtime" \
    setpriv --pdeathsig KILL weston --backend=headless-backend.so --xwayland --socket=wayland-1 \
    --width=1280 --height=800 --idle-time=0 >"$session/compositor.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 300); do
    grep -q 'xserver listening on display' "$session/compositor.log" && [ -S "$compositor_runtime/wayland-1" ] && break
    kill -0 "${pids[0]}" 2>/dev/null || break
    sleep 0.1
  done
  display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$session/compositor.log" | head -n 1)
  [ -n "$display" ] || skip "weston did not start: $(tail -n 3 "$session/compositor.log" | tr '\n' ' ')"
  wayland=wayland-1
  desktop=weston
else
  command -v sway >/dev/null || skip "sway is not installed"
  # sway refuses to run as root: there the compositor runs as nobody, and lets root's X clients in.
  as_compositor=()
  let_in=""
  if [ "$(id -u)" = 0 ]; then
    chown nobody:nogroup "$compositor_runtime"
    as_compositor=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    let_in="xhost +si:localuser:root >/dev/null;"
  fi
  cat > "$session/sway.conf" <<CONF
output HEADLESS-1 resolution 1280x800
xwayland force
exec sh -c '$let_in echo "\$WAYLAND_DISPLAY \$DISPLAY" > "\$XDG_RUNTIME_DIR/ready.tmp" && mv "\$XDG_RUNTIME_DIR/ready.tmp" "\$XDG_RUNTIME_DIR/ready"'
CONF
  chmod 644 "$session/sway.conf"
  env -i PATH="$PATH" HOME="$compositor_runtime" XDG_RUNTIME_DIR="$compositor_runtime" \
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    setpriv --pdeathsig KILL "${as_compositor[@]}" sway -c "$session/sway.conf" >"$session/compositor.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 300); do
    [ -s "$compositor_runtime/ready" ] && break
    kill -0 "${pids[0]}" 2>/dev/null || break
    sleep 0.1
  done
  [ -s "$compositor_runtime/ready" ] || skip "sway did not start: $(tail -n 3 "$session/compositor.log" | tr '\n' ' ')"
  read -r wayland display < "$compositor_runtime/ready"
  desktop=sway
fi

export XDG_RUNTIME_DIR="$session/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export WAYLAND_DISPLAY="$compositor_runtime/$wayland" DISPLAY="$display"
export XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP="$desktop"
unset QT_QPA_PLATFORM

# The bus activates the portal on first use, in this environment; the portals keep their state
# in a home folder of this session.
mkdir "$session/services" "$session/home"
if [ "${WAYLAND_PORTAL:-0}" = 1 ]; then
  [ "$desktop" = sway ] || skip "the wlroots portal backend needs a wlroots compositor (sway)"
  for program in /usr/libexec/xdg-desktop-portal /usr/libexec/xdg-desktop-portal-wlr \
                 /usr/libexec/xdg-desktop-portal-gtk grim pipewire dbus-send; do
    command -v "$program" >/dev/null || skip "$program is not installed"
  done
  # The wlroots backend needs PipeWire for its screen casts and ends without it.
  setpriv --pdeathsig KILL pipewire >"$session/pipewire.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 300); do [ -S "$XDG_RUNTIME_DIR/pipewire-0" ] && break; sleep 0.1; done
  # The screenshot portal is offered only beside an access dialog, which the GTK backend has.
  for service in org.freedesktop.portal.Desktop org.freedesktop.impl.portal.desktop.wlr \
                 org.freedesktop.impl.portal.desktop.gtk org.freedesktop.impl.portal.PermissionStore; do
    [ -f "/usr/share/dbus-1/services/$service.service" ] || skip "$service is not installed"
    cp "/usr/share/dbus-1/services/$service.service" "$session/services/"
  done
fi
cat > "$session/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$session/bus</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$session/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
HOME="$session/home" setpriv --pdeathsig KILL dbus-daemon --config-file="$session/bus.conf" --nofork \
  >"$session/bus.log" 2>&1 &
pids+=($!)
for _ in $(seq 300); do [ -S "$session/bus" ] && break; sleep 0.1; done
[ -S "$session/bus" ] || skip "the session bus did not start: $(tail -n 3 "$session/bus.log" | tr '\n' ' ')"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$session/bus"

if [ "${WAYLAND_PORTAL:-0}" = 1 ]; then
  # The bus starts the portal and its backends on first use, which on a loaded machine can take
  # longer than the launcher waits for a picture; on a desktop they are running already.
  for _ in $(seq 600); do
    dbus-send --session --print-reply=literal --reply-timeout=5000 --dest=org.freedesktop.portal.Desktop \
      /org/freedesktop/portal/desktop org.freedesktop.DBus.Properties.Get \
      string:org.freedesktop.portal.Screenshot string:version >/dev/null 2>&1 && portal_ready=1 && break
    sleep 0.2
  done
  [ -n "${portal_ready:-}" ] || skip "the desktop portal did not offer screenshots on the session bus"
fi

setpriv --pdeathsig KILL "$@"
