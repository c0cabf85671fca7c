#!/bin/sh
# Lays out, on the host, folders with symbolic links for the Windows tests: Wine shows a host
# link as a reparse point, as Windows shows a junction, and Wine cannot make either itself.
# Usage: linked-trees.sh DIR
set -eu
dir=$1
rm -rf "$dir"
for case in tree tree-sep inside; do
  mkdir -p "$dir/$case/target/inner"
  echo kept > "$dir/$case/target/kept.txt"
  echo kept > "$dir/$case/target/inner/kept2.txt"
done
ln -s "$dir/tree/target" "$dir/tree/screenshots"
ln -s "$dir/tree-sep/target" "$dir/tree-sep/screenshots"
mkdir "$dir/inside/screenshots"
ln -s "$dir/inside/target" "$dir/inside/screenshots/link"
