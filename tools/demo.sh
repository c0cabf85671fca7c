#!/usr/bin/env bash
# The newcomer's first command: installs what the build needs, builds the launcher and the
# development chat service, starts the service and opens the chat window against it.
#
#   bash tools/demo.sh            with a display: the chat window opens; use it, close it
#   bash tools/demo.sh --tour     (or no display at all) a private X server, a short scripted
#                                 tour and PNG pictures of the window in a folder it names
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

tour=0
[ "${1:-}" = "--tour" ] && tour=1
[ -z "${DISPLAY:-}" ] && tour=1

bash tools/install-deps.sh
# PARVILON_BUILD_DIR: an existing build folder to use instead of the dev preset's.
if [ -n "${PARVILON_BUILD_DIR:-}" ]; then
  build=$PARVILON_BUILD_DIR
else
  build="$root/build/dev"
  cmake --preset dev >/dev/null
fi
cmake --build "$build" --target PParvilonApp parvilon_devserver -j "$(nproc)"
bin="$build/bin"

work=$(mktemp -d "${TMPDIR:-/tmp}/parvilon-demo.XXXXXX")
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
}
trap cleanup EXIT

# The development chat service on a free port; its first line names the address.
mkfifo "$work/devserver.fifo"
"$bin/parvilon_devserver" --port 0 --storage "$work/storage" >"$work/devserver.fifo" 2>"$work/devserver.err" &
pids+=($!)
exec 4<"$work/devserver.fifo"
read -r -t 30 first <&4 || { echo "the development chat service did not start" >&2; exit 1; }
cat <&4 >/dev/null &
url=${first#listening }
echo "development chat service: $url"

launch=("$bin/PParvilonApp" -Url "$url" -IDAplicativo demo -Name "Ana Souza" -Email ana.souza@example.com
        -OrganizationCodeReference 4242)

if [ "$tour" = 0 ]; then
  echo "opening the chat window; close it to end the demo"
  "${launch[@]}"
  exit 0
fi

# --- the scripted tour on a private X server -------------------------------------------------
pictures="$build/demo-pictures"
rm -rf "$pictures"
mkdir -p "$pictures"

mkfifo "$work/xvfb.fifo"
exec 3<>"$work/xvfb.fifo"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset >/dev/null 2>&1 &
pids+=($!)
read -r -t 30 display <&3 || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display"
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
openbox >/dev/null 2>&1 &
pids+=($!)

debug_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
export QTWEBENGINE_REMOTE_DEBUGGING="127.0.0.1:$debug_port"
"${launch[@]}" >"$work/launcher.log" 2>&1 &
launcher=$!
pids+=($launcher)

events() { curl -fsS "$url/_events" 2>/dev/null || true; }
wait_event() {  # wait_event PATTERN SECONDS
  local deadline=$((SECONDS + $2))
  until events | grep -q -- "$1"; do
    if [ $SECONDS -ge $deadline ]; then
      echo "  (not seen within $2 s: $1)" >&2
      return 1
    fi
    sleep 0.2
  done
}
page() { python3 "$root/tools/demo/page.py" "$debug_port" "$1" >/dev/null; }
shot() {  # shot NAME [root]
  local target
  if [ "${2:-}" = root ]; then
    target=root
  else
    target=$(xdotool search --onlyvisible --name '^Parvilon - Atendimento$' | head -n 1)
  fi
  sleep 0.5  # let the page paint what it just received
  import -window "$target" "$pictures/$1.png"
  echo "  picture: $pictures/$1.png"
}

echo "tour: the chat loads"
wait_event '^page-load ' 60
shot 01-chat-carregado

echo "tour: the attendant writes; the window asks for attention"
page "document.getElementById('attendant-message').click()"
wait_event '^notify OnReceiveMessage' 20 || true
shot 02-mensagem-do-atendente

echo "tour: a service call opens; the page offers remote assistance"
page "document.querySelector('button[data-notification=\"OnOpenCall\"]').click()"
wait_event '^page-call buildRemoteButton' 20 || true
page "document.getElementById('remote').scrollIntoView()"
shot 03-chamado-aberto

echo "tour: a screenshot goes to the attendant"
page "document.querySelector('.screenshot-button').click()"
wait_event '^page-call uploadFile' 60 || true
page "document.getElementById('messages').scrollIntoView()"
shot 04-captura-enviada

echo "tour: the attendant closes the chat"
page "document.querySelector('button[data-notification=\"CloseChatWindow\"]').click()"
sleep 1
shot 05-aviso-de-encerramento root
xdotool key Return
for _ in $(seq 100); do
  kill -0 "$launcher" 2>/dev/null || break
  sleep 0.1
done

echo
echo "the page's record of the tour:"
events | grep -E '^(page-load|notify|page-call|page-event|upload-answer)' | sed 's/^/  /'
echo
echo "pictures of the chat window: $pictures"
