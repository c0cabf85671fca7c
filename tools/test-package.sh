#!/usr/bin/env bash
# The Linux package, as a user gets it: builds the .deb and the .tgz from a build tree (default
# build/dev), checks what they hold, installs the .deb with apt-get, and runs the installed
# launcher as an ordinary user against the development service: the chat opens, a screenshot and
# a file picked in the file dialog reach the service, a cookie set in one run comes back in the next, and every file the launcher
# writes is in that user's data folder, none under /opt/parvilon. The package is removed at the
# end. Skipped, with a message, where the package tools are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$(cd "${1:-build/dev}" && pwd)
user=parvilon-pkgtest

skip() { echo "package test skipped: $*"; exit 0; }
fail() { echo "package test FAILED: $*" >&2; exit 1; }

for tool in cpack dpkg-deb dpkg-shlibdeps apt-get runuser useradd readelf curl Xvfb xdotool; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
as_root=""
if [ "$(id -u)" -ne 0 ]; then
  sudo -n true 2>/dev/null || skip "installing a package needs root or sudo without a password"
  as_root="sudo -n"
fi

# One package test at a time on a machine: they share the package and the user.
if command -v flock >/dev/null; then
  exec 9>"${TMPDIR:-/tmp}/parvilon-package-test.lock"
  flock -w 900 9 || fail "another package test held the machine for 15 minutes"
fi

echo "== package: building it from $build"
cmake --build "$build" --target PParvilonApp parvilon_devserver -j8 >/dev/null
out="$build/package"
rm -rf "$out"
(cd "$build" && cpack -G "DEB;TGZ" -B "$out" >/dev/null)
deb=$(ls "$out"/parvilon_*.deb)
tgz=$(ls "$out"/parvilon-*.tar.gz)

echo "== package: checking $(basename "$deb") and $(basename "$tgz")"
depends=$(dpkg-deb -f "$deb" Depends)
for p in libqt6webenginecore6 libqt6webenginewidgets6 libqt6webenginecore6-bin libcurl4 libjpeg62-turbo; do
  grep -Eq "(^|, )$p( |,|$)" <<<"$depends" || fail "Depends does not name $p: $depends"
done
grep -q x11vnc <<<"$(dpkg-deb -f "$deb" Recommends)" || fail "Recommends does not name x11vnc"
listing=$(dpkg-deb -c "$deb")
for f in ./opt/parvilon/bin/PParvilonApp ./opt/parvilon/bin/engine_chrome/QtWebEngineProcess \
         ./opt/parvilon/bin/engine_chrome/qtwebengine_resources.pak ./opt/parvilon/bin/engine_chrome/locales/en-US.pak; do
  grep -q " $f\( \|$\)" <<<"$listing" || fail "the package holds no $f"
done
unpacked=$(mktemp -d)
dpkg-deb -x "$deb" "$unpacked"
sections=$(readelf -S "$unpacked/opt/parvilon/bin/PParvilonApp")
grep -Eq '\.symtab|\.debug_' <<<"$sections" && fail "the launcher is not stripped"
rm -rf "$unpacked"
archive=$(tar -tzf "$tgz")
grep -q '^parvilon-[^/]*/bin/PParvilonApp$' <<<"$archive" || fail "the archive holds no bin/PParvilonApp"
grep -q '^parvilon-[^/]*/bin/engine_chrome/qtwebengine_resources.pak$' <<<"$archive" \
  || fail "the archive holds no engine_chrome/"

work=$(mktemp -d)
chmod 755 "$work"
devserver_pid=""
cleanup() {
  [ -n "$devserver_pid" ] && kill "$devserver_pid" 2>/dev/null || true
  DEBIAN_FRONTEND=noninteractive $as_root apt-get -o DPkg::Lock::Timeout=600 remove -y -qq parvilon >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

echo "== package: installing it with apt-get"
cp "$deb" "$work/"
# What it recommends is not needed for these runs; its dependencies are all the test needs.
DEBIAN_FRONTEND=noninteractive $as_root apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends \
  "$work/$(basename "$deb")" >/dev/null
[ -x /opt/parvilon/bin/PParvilonApp ] || fail "apt-get installed no /opt/parvilon/bin/PParvilonApp"
before=$(cd /opt/parvilon && find . | sort)

id "$user" >/dev/null 2>&1 || $as_root useradd --create-home --shell /bin/sh "$user"
home=$(getent passwd "$user" | cut -d: -f6)
$as_root rm -rf "$home/.local/share/Parvilon"

"$build/bin/parvilon_devserver" --storage "$work/storage" >"$work/devserver.out" &
devserver_pid=$!
for _ in $(seq 100); do grep -q '^listening ' "$work/devserver.out" 2>/dev/null && break; sleep 0.1; done
url=$(sed -n 's/^listening //p' "$work/devserver.out")
[ -n "$url" ] || fail "the development service did not start"

# One run of the installed launcher as the user, on a private screen: waits for the chat page,
# asks for a screenshot and a file when told to, waits for their uploads, then ends the launcher as a session
# ending would (SIGTERM) and waits for its end.
cat >"$work/run-as-user.sh" <<'EOF'
#!/usr/bin/env bash
set -euo pipefail
url=$1 screenshot=$2 log=$3
events() { curl -s "$url/_events"; }
wait_for() {
  for _ in $(seq 600); do grep -q "$1" <<<"$(events)" && return 0; sleep 0.1; done
  events >&2
  return 1
}
cd /
/opt/parvilon/bin/PParvilonApp -Url "$url" -token TK1 >>"$log" 2>&1 &
pid=$!
wait_for '^page-load /ChatWidget/Login/' || { echo "the chat page did not load" >&2; kill "$pid"; exit 1; }
if [ "$screenshot" = 1 ]; then
  # Requests made before the page's live stream is open would only be shown as history.
  wait_for '^chat-connected ' || { echo "the chat page did not connect" >&2; kill "$pid"; exit 1; }
  chat=$(curl -s "$url/_attendant/chats")
  chat=${chat%%$'\n'*}
  curl -s -o /dev/null --data-urlencode "chat=$chat" --data action=screenshot "$url/_attendant/send"
  wait_for '^page-call uploadFile(".*\.jpg"' || { echo "the screenshot was not uploaded" >&2; kill "$pid"; exit 1; }
  # A file of the user's, typed into the file dialog.
  printf 'relatório do usuário\n' >"$HOME/relatorio.txt"
  curl -s -o /dev/null --data-urlencode "chat=$chat" --data action=file --data extensions=txt "$url/_attendant/send"
  dialog=""
  for _ in $(seq 300); do
    dialog=$(xdotool search --onlyvisible --name '^Selecione um arquivo para enviar ao atendente$' 2>/dev/null || true)
    [ -n "$dialog" ] && break
    sleep 0.1
  done
  [ -n "$dialog" ] || { echo "the file dialog did not show" >&2; kill "$pid"; exit 1; }
  dialog=${dialog%%$'\n'*}
  xdotool windowfocus --sync "$dialog"
  xdotool type --delay 10 "$HOME/relatorio.txt"
  xdotool key Return
  wait_for '^page-call uploadFile("relatorio.txt"' || { echo "the file was not uploaded" >&2; kill "$pid"; exit 1; }
fi
kill -TERM "$pid"
wait "$pid" || true
EOF
chmod 755 "$work/run-as-user.sh"
touch "$work/launcher.log" && chmod 666 "$work/launcher.log"
# The ordinary user cannot read the source tree: the X server script goes along with what it sources.
mkdir -p "$work/tests/support" "$work/tools"
cp "$root/tests/support/with-xvfb.sh" "$work/tests/support/" && chmod 755 "$work/tests/support/with-xvfb.sh"
cp "$root/tools/xvfb.sh" "$work/tools/" && chmod 644 "$work/tools/xvfb.sh"
chmod 755 "$work/tests" "$work/tests/support" "$work/tools"

run_as_user() {
  # Each run waits for its own events.
  curl -s -o /dev/null "$url/_control?events=clear"
  $as_root runuser -u "$user" -- env -i HOME="$home" USER="$user" PATH=/usr/bin:/bin LANG=C.UTF-8 \
    "$work/tests/support/with-xvfb.sh" "$work/run-as-user.sh" "$url" "$1" "$work/launcher.log" \
    || { cat "$work/launcher.log" >&2; fail "the run as $user failed"; }
  curl -s "$url/_events" >>"$work/events.txt"
}

echo "== package: first run as $user, with a screenshot and a file"
run_as_user 1
echo "== package: second run as $user"
run_as_user 0

cookies=$(grep '^login-cookie ' "$work/events.txt" || true)
[ "$(sed -n 1p <<<"$cookies")" = "login-cookie -" ] || fail "the first run already had a cookie: $cookies"
[ "$(sed -n 2p <<<"$cookies")" = "login-cookie parvilon_dev_visita=1" ] \
  || fail "the cookie of the first run did not come back in the second: $cookies"
stored=$(find "$work/storage" -name 'ScreenShot_*.jpg' -print -quit)
[ -n "$stored" ] || fail "no screenshot reached the service"
[ "$(head -c 3 "$stored" | od -An -tx1 | tr -d ' ')" = ffd8ff ] || fail "the screenshot is not a JPEG"
file=$(find "$work/storage" -name relatorio.txt -print -quit)
[ -n "$file" ] && [ "$(cat "$file")" = "relatório do usuário" ] || fail "the user's file did not reach the service whole"

data="$home/.local/share/Parvilon"
[ -d "$data/engine_chrome/User Data" ] || fail "the engine's data is not in $data"
[ -n "$($as_root find "$data/engine_chrome" -type f)" ] || fail "the engine stored nothing in $data"
[ -d "$data/temp" ] || fail "the working folder temp/ is not in $data"
after=$(cd /opt/parvilon && find . | sort)
[ "$before" = "$after" ] || fail "the launcher wrote into /opt/parvilon: $(diff <(echo "$before") <(echo "$after") || true)"

echo "== package: removing it"
DEBIAN_FRONTEND=noninteractive $as_root apt-get -o DPkg::Lock::Timeout=600 remove -y -qq parvilon >/dev/null
[ ! -e /opt/parvilon/bin/PParvilonApp ] || fail "the package left /opt/parvilon/bin/PParvilonApp behind"
echo "package test passed: $(basename "$deb") installed, run as $user (screenshot and file sent, cookie kept, files in ~/.local/share/Parvilon), removed"
