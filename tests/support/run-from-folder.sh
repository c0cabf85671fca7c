#!/usr/bin/env bash
# Runs a copy of a test executable from the given folder, made now: the program's own folder is
# what the code under test writes beside. Usage: run-from-folder.sh FOLDER EXECUTABLE [ARGS...]
set -euo pipefail
folder=$1
program=$2
shift 2
mkdir -p -- "$folder"
copy=$folder/$(basename -- "$program")
cp -f -- "$program" "$copy.new"
mv -f -- "$copy.new" "$copy"
exec "$copy" "$@"
