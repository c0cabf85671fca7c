#!/usr/bin/env bash
# The newcomer's first command: installs what the build needs, builds the launcher and the
# development chat service, starts the service and opens the chat window against it.
#
#   bash tools/demo.sh            with a display: the chat window opens and the attendant's page
#                                 address is printed (open it in a browser to play the attendant)
#   bash tools/demo.sh --tour     (or no display at all) a private X server, a scripted
#                                 conversation played from the attendant's page (with a real
#                                 reverse VNC session to a listening viewer), and PNG pictures
#                                 of the chat window and of the attendant's page in a folder it names
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
source tools/steps.sh
source tools/xvfb.sh

tour=0
[ "${1:-}" = "--tour" ] && tour=1
[ -z "${DISPLAY:-}" ] && tour=1

# Only what the build and the demo need: the tests' toolchain stays out.
step "Debian packages (build and demo)" bash tools/install-deps.sh
# PARVILON_BUILD_DIR: an existing build folder (with the development service) to use instead of
# the demo preset's, which builds no test.
if [ -n "${PARVILON_BUILD_DIR:-}" ]; then
  build=$PARVILON_BUILD_DIR
else
  build="$root/build/demo"
  step "configure (build/demo)" cmake --preset demo
fi
step "build of the launcher and the development service" \
  cmake --build "$build" --target PParvilonApp parvilon_devserver -j "$(nproc)"
bin="$build/bin"

work=$(mktemp -d "${TMPDIR:-/tmp}/parvilon-demo.XXXXXX")
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  # It holds the service's stored files: the screenshot of the user's screen among them.
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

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
# The attendant's page learns of the chat's end from the service: while one is open, the service
# stays up until it has shown the end (or until Ctrl+C).
wait_for_attendant_to_see_the_end() {
  wait_event '^chat-disconnected ' 10 || true
  local log opened closed
  log=$(events)
  opened=$(grep -c '^attendant-connected' <<<"$log" || true)
  closed=$(grep -c '^attendant-disconnected' <<<"$log" || true)
  if [ "$opened" -gt "$closed" ] && ! grep -q '^page-event attendant-saw-end ' <<<"$log"; then
    echo "the chat has ended; the service stays up until the attendant's page shows it (Ctrl+C stops it)"
    until events | grep -q '^page-event attendant-saw-end '; do sleep 0.2; done
  fi
}

if [ "$tour" = 0 ]; then
  echo "attendant's page: $url/atendente (open it in a browser to answer the chat)"
  echo "opening the chat window; close it to end the demo"
  "${launch[@]}" || true
  wait_for_attendant_to_see_the_end
  exit 0
fi

# --- the scripted tour on a private X server -------------------------------------------------
pictures="$build/demo-pictures"
rm -rf "$pictures"
mkdir -p "$pictures"

start_xvfb -screen 0 1280x800x24 -nolisten tcp -noreset || { echo "Xvfb did not start" >&2; exit 1; }
pids+=("$XVFB_PID")
export DISPLAY=":$XVFB_DISPLAY"
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
openbox >/dev/null 2>&1 &
pids+=($!)
# Something on the user's screen for the screenshot to show: the error they call about.
convert -size 560x180 xc:'#f4f4f4' -font DejaVu-Sans -fill '#b00020' -pointsize 22 -annotate +24+50 'Relatório de vendas' \
  -fill black -pointsize 16 -annotate +24+95 'Erro 4711: o relatório foi fechado inesperadamente.' \
  -annotate +24+130 'Tente de novo ou fale com o suporte.' "$work/erro.png"
display -title 'Vendas - erro 4711' -geometry +80+120 "$work/erro.png" >/dev/null 2>&1 &
pids+=($!)

free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
debug_port=$(free_port)
export QTWEBENGINE_REMOTE_DEBUGGING="127.0.0.1:$debug_port"
"${launch[@]}" >"$work/launcher.log" 2>&1 &
launcher=$!
pids+=($launcher)

json() { python3 -c 'import json, sys; print(json.dumps(sys.argv[1]))' "$1"; }
# Scripts in the chat window's page, and in the attendant's page shown by headless Chromium.
page() { python3 "$root/tools/demo/page.py" "$debug_port" "$1" >/dev/null; }
attendant() { python3 "$root/tools/demo/page.py" "$attendant_port" "$1" >/dev/null; }
# The attendant writes, or presses one of the request buttons (optionally with its field's value).
attendant_says() {
  attendant "document.getElementById('message-text').value = $(json "$1"); document.querySelector('#send-form button').click()"
}
attendant_asks() {  # attendant_asks ACTION [FIELD VALUE]
  local set=""
  [ $# -ge 3 ] && set="document.querySelector('[data-field=\"$2\"]').value = $(json "$3");"
  attendant "$set document.querySelector('[data-action=\"$1\"]').click()"
}
user_says() {
  page "document.getElementById('message-text').value = $(json "$1"); document.querySelector('#message-form button').click()"
}
window_titled() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true; }
# until_true TRIES PAUSE COMMAND...: runs COMMAND until it succeeds, at most TRIES times.
until_true() {
  local tries=$1 pause=$2
  shift 2
  for _ in $(seq "$tries"); do
    "$@" && return 0
    sleep "$pause"
  done
  return 1
}
window_shown() { [ -n "$(window_titled "$1")" ]; }
shot() {  # shot NAME [root]: the chat window (or the whole screen) and the attendant's page
  local target
  if [ "${2:-}" = root ]; then
    target=root
  else
    target=$(window_titled 'Parvilon - Atendimento')
  fi
  sleep 0.5  # let the pages paint what they just received
  import -window "$target" "$pictures/$1.png"
  python3 "$root/tools/demo/page.py" "$attendant_port" --screenshot "$pictures/$1-atendente.png"
  echo "  pictures: $pictures/$1.png, $pictures/$1-atendente.png"
}

echo "tour: the chat loads; the attendant's page shows it"
wait_event '^chat-connected ' 60
attendant_port=$(free_port)
chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=1100,760 \
  --user-data-dir="$work/attendant-browser" --remote-debugging-port="$attendant_port" "$url/atendente" \
  >"$work/attendant-browser.log" 2>&1 &
pids+=($!)
attendant_sees_chat() {
  python3 "$root/tools/demo/page.py" "$attendant_port" \
    "document.querySelector('#chat-list button.online') !== null" 2>/dev/null | grep -q true
}
until_true 150 0.2 attendant_sees_chat || true
shot 01-chat-carregado

echo "tour: the attendant writes; the window asks for attention"
attendant_says "Olá, Ana! Aqui é a Carla, do suporte Parvilon. Em que posso ajudar?"
wait_event '^notify OnReceiveMessage' 20 || true
shot 02-mensagem-do-atendente

echo "tour: the user answers"
user_says "Oi, Carla! O relatório de vendas fecha sozinho quando eu abro."
wait_event '^page-event client-message ' 20 || true
shot 03-mensagem-do-cliente

echo "tour: the attendant opens a call; the page offers remote assistance"
attendant_asks open-call
wait_event '^page-call buildRemoteButton' 20 || true
shot 04-chamado-aberto

echo "tour: the attendant asks for a screenshot; it arrives on the attendant's page"
attendant_asks screenshot
wait_event '^page-call uploadFile(".*\.jpg"' 60 || true
shot 05-captura-recebida

echo "tour: the attendant asks for a file; the user picks it in the file dialog"
printf 'Erro 4711 ao abrir o relatório de vendas\n' >"$work/erro-relatorio.txt"
attendant_asks file extensions "txt;pdf"
until_true 150 0.2 window_shown 'Selecione um arquivo para enviar ao atendente' || true
dialog=$(window_titled 'Selecione um arquivo para enviar ao atendente')
if [ -n "$dialog" ]; then
  shot 06-escolha-do-arquivo root
  xdotool windowfocus --sync "$dialog"
  xdotool type --delay 10 "$work/erro-relatorio.txt"
  xdotool key Return
  wait_event '^page-call uploadFile("erro-relatorio.txt"' 60 || true
  shot 07-arquivo-recebido
else
  echo "  (the file dialog did not show)" >&2
fi

echo "tour: the attendant asks for remote access; x11vnc connects back to the attendant's listening viewer"
vnc_port=$(free_port)
# The attendant's viewer on a screen of its own: on the user's screen it would only show itself.
start_xvfb -screen 0 1280x800x24 -nolisten tcp -noreset || { echo "Xvfb did not start" >&2; exit 1; }
pids+=("$XVFB_PID")
viewer_display=$XVFB_DISPLAY
DISPLAY=":$viewer_display" vncviewer -listen "$vnc_port" >"$work/vncviewer.log" 2>&1 &
viewer=$!
pids+=($viewer)
viewer_listens() { grep -q "Listening on port" "$work/vncviewer.log" 2>/dev/null; }
until_true 100 0.1 viewer_listens || true
viewer_windows() { DISPLAY=":$viewer_display" xdotool search --onlyvisible --pid "$viewer" 2>/dev/null || true; }
viewer_shown() { [ -n "$(viewer_windows)" ]; }
viewer_gone() { [ -z "$(viewer_windows)" ]; }
chat_window=$(window_titled 'Parvilon - Atendimento')
attendant_asks vnc address "127.0.0.1:$vnc_port"
# The user is asked first; the demo's user allows it with Alt+P.
other_launcher_window() { xdotool search --onlyvisible --pid "$launcher" 2>/dev/null | grep -vx "$chat_window" | head -n 1 || true; }
other_launcher_window_shown() { [ -n "$(other_launcher_window)" ]; }
until_true 150 0.2 other_launcher_window_shown || true
consent=$(other_launcher_window)
if [ -n "$consent" ]; then
  shot 08-acesso-remoto-pergunta root
  xdotool windowfocus --sync "$consent"
  xdotool key --clearmodifiers alt+p
else
  echo "  (the remote-control question did not show)" >&2
fi
wait_event '^page-call sendInteractionToAttendant("Cliente tentando conectar via VNC...")' 60 || true
if until_true 150 0.2 viewer_shown; then
  sleep 4  # the viewer's first full picture of the screen, after its start-up hint fades
  shot 08-acesso-remoto
  import -display ":$viewer_display" -window root "$pictures/08-acesso-remoto-visualizador.png"
  echo "  picture of the attendant's viewer: $pictures/08-acesso-remoto-visualizador.png"
else
  echo "  (the viewer did not show the session)" >&2
fi
attendant_asks end-remote
wait_event '^notify CloseVNCConnection' 20 || true
until_true 100 0.2 viewer_gone || true

echo "tour: the attendant ends the chat; the closing notice shows"
attendant_says "Encontrei o problema e já corrigi. Obrigada, Ana!"
wait_event '^page-event attendant-message Encontrei' 20 || true
attendant_asks close text "O atendimento foi encerrado. Obrigado pelo contato!"
sleep 1
shot 09-aviso-de-encerramento root
notice=$( (xdotool search --onlyvisible --pid "$launcher" 2>/dev/null || true) | while read -r w; do
  [ "$(xdotool getwindowname "$w")" = "Atendimento encerrado" ] && echo "$w"; done | head -n 1 || true)
[ -n "$notice" ] && xdotool windowfocus --sync "$notice"
xdotool key Return
launcher_ended() { ! kill -0 "$launcher" 2>/dev/null; }
until_true 100 0.1 launcher_ended || true
wait_event '^page-event rating-confirm clicked' 20 || true
wait_event '^chat-disconnected ' 20 || true
wait_event '^page-event attendant-saw-end ' 20 || true
python3 "$root/tools/demo/page.py" "$attendant_port" --screenshot "$pictures/10-atendimento-encerrado-atendente.png"
echo "  picture: $pictures/10-atendimento-encerrado-atendente.png"

echo
echo "the page's record of the tour:"
events | grep -E '^(page-load|notify|page-call|page-event|upload-answer|attendant)' | sed 's/^/  /'
echo
echo "pictures of the chat window and of the attendant's page: $pictures"
