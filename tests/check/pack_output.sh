#!/usr/bin/env bash
# `torii pack` writes its output as the save file is written, and a place it
# cannot write to is a message and status 1, never an abort: a folder that is
# a file, a name too long for the file system, a link where the temporary
# file goes (refused, not followed) or where the pack goes (replaced, not
# written through). Then the messages of `pack` and `check` quote what they
# were given with its control bytes escaped, never raw.
# Usage: pack_output.sh PATH/TO/torii SCENE_DIR
set -euo pipefail
torii=$1 scene=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

refused() {  # refused OUTPUT WANTED_WORDS: pack fails with status 1 and says why
  local status=0
  "$torii" pack "$scene" "$1" >"$work/out" 2>&1 || status=$?
  [ "$status" -eq 1 ] || { echo "pack to $1 ended with status $status"; cat "$work/out"; exit 1; }
  grep -qF -- "$2" "$work/out" || { echo "pack to $1 did not say '$2'"; cat "$work/out"; exit 1; }
}

"$torii" pack "$scene" "$work/temple.pack" >/dev/null
[ -s "$work/temple.pack" ] && [ ! -e "$work/temple.pack.tmp" ] || { echo "the pack was not written whole"; exit 1; }

refused /etc/passwd/x.pack "cannot be written: /etc/passwd/x.pack.tmp cannot be opened for writing"
refused "$work/$(printf 'n%.0s' {1..252}).pack" "cannot be opened for writing (File name too long)"

echo "keep me" >"$work/outside"
ln -s "$work/outside" "$work/linked.pack.tmp"
refused "$work/linked.pack" "linked.pack.tmp cannot be opened for writing"
[ "$(cat "$work/outside")" = "keep me" ] || { echo "the pack was written through a link"; exit 1; }

ln -s "$work/outside" "$work/replaced.pack"
"$torii" pack "$scene" "$work/replaced.pack" >/dev/null
[ "$(cat "$work/outside")" = "keep me" ] && [ ! -L "$work/replaced.pack" ] ||
  { echo "the pack went through the link instead of replacing it"; exit 1; }

# An escape sequence in a name that cannot be written, and a raw ESC in a
# scene file that is not YAML: both are shown as \x1b.
refused "$work/$(printf '\033[31m')/x.pack" 'cannot be written: '
grep -qF '\x1b[31m' "$work/out" && ! grep -q $'\033' "$work/out" || { echo "pack echoed a raw ESC"; cat "$work/out"; exit 1; }
cp -r "$scene" "$work/escaped"
printf 'name: "\\\033[2J"\n' >"$work/escaped/walls/wall_05.yaml"
status=0; "$torii" check "$work/escaped" >"$work/out" 2>&1 || status=$?
[ "$status" -eq 1 ] || { echo "check of a scene with a raw ESC ended with status $status"; cat "$work/out"; exit 1; }
grep -qF 'escaped/walls/wall_05.yaml:1: not valid YAML: unknown escape character: \x1b' "$work/out" && ! grep -q $'\033' "$work/out" ||
  { echo "check echoed a raw ESC"; cat "$work/out"; exit 1; }
echo "pack writes whole or names why; messages escape control bytes"
