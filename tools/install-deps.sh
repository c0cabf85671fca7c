#!/usr/bin/env bash
# Installs the Debian packages that are missing: those of the build and the demo
# (tools/debian-packages.txt), and with --tests also the test-only toolchain
# (tools/debian-packages-test.txt: GoogleTest, clang for the fuzz targets, mingw-w64 and Wine for
# the Windows check, ...). apt's own output shows what it does.
#   install-deps.sh [--tests]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/steps.sh"
lists=("$here/debian-packages.txt")
case "${1:-}" in
  --tests) lists+=("$here/debian-packages-test.txt") ;;
  "") ;;
  *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
esac
mapfile -t wanted < <(cat "${lists[@]}" | grep -v '^\s*#' | sed 's/\s*#.*//; /^\s*$/d')
missing=()
# One query for all: packages dpkg does not know count as missing too.
mapfile -t installed < <(dpkg-query -W -f='${Status} ${Package}\n' "${wanted[@]}" 2>/dev/null |
  sed -n 's/^install ok installed //p')
for p in "${wanted[@]}"; do
  [[ " ${installed[*]} " == *" $p "* ]] || missing+=("$p")
done
sudo_cmd=""; [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  echo "missing Debian packages: ${missing[*]}"
  apt_options=(-o DPkg::Lock::Timeout=600)
  step "apt-get update" $sudo_cmd apt-get "${apt_options[@]}" update
  step "apt-get install (${#missing[@]} packages)" env DEBIAN_FRONTEND=noninteractive \
    $sudo_cmd apt-get "${apt_options[@]}" install -y --no-install-recommends "${missing[@]}"
else
  echo "Debian packages: all ${#wanted[@]} installed"
fi
# The translation tests run under pt_BR.UTF-8: the system's error texts need that locale built.
if ! locale -a 2>/dev/null | grep -qi '^pt_BR\.utf-\?8$'; then
  step "building the pt_BR.UTF-8 locale" \
    $sudo_cmd localedef -i pt_BR -c -f UTF-8 -A /usr/share/locale/locale.alias pt_BR.UTF-8
fi
