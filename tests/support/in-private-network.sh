#!/usr/bin/env bash
# Runs a command in network and mount namespaces of its own: only a loopback interface exists,
# and the name server is 127.0.0.1, where the test itself may listen or not. Whatever the test
# asks to look up, nothing leaves this machine. Exits 77 (skipped) where namespaces cannot be made.
set -euo pipefail
if [ "${PARVILON_PRIVATE_NETWORK:-}" != 1 ]; then
  export PARVILON_PRIVATE_NETWORK=1
  unshare --net --mount true 2>/dev/null || { echo "no private network namespace here: skipped" >&2; exit 77; }
  exec unshare --net --mount "$0" "$@"
fi
ip link set lo up
conf=$(mktemp)
trap 'rm -f "$conf"' EXIT
# A silent server makes a lookup wait long: long enough for any test to see it waiting.
printf 'nameserver 127.0.0.1\noptions timeout:30 attempts:5\n' >"$conf"
mount --bind "$conf" /etc/resolv.conf
"$@"
