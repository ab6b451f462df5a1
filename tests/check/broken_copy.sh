#!/usr/bin/env bash
# `torii check` on a copy of the scene with a control bound to a step that does
# not exist and a field left unassigned: it fails and names both problems with
# their file, line and object.
# Usage: broken_copy.sh PATH/TO/torii SCENE_DIR
set -euo pipefail
torii=$1 scene=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$scene" "$work/temple"
"$torii" check "$work/temple" >/dev/null || { echo "the scene itself does not check"; exit 1; }

# FRight's binding names a step move lacks; Item's clip se13 loses its value.
sed -i 's/control: \[move.PushButtonRight\]/control: [move.PushButtonNowhere]/' "$work/temple/overlay.yaml"
sed -i '/se13: sounds/d' "$work/temple/scene.yaml"

if "$torii" check "$work/temple" >"$work/out"; then
  echo "torii check passed a broken scene"; cat "$work/out"; exit 1
fi
cat "$work/out"
grep -Eq "temple/overlay.yaml:[0-9]+: object 'FRight': unknown step 'move.PushButtonNowhere'" "$work/out"
grep -Eq "temple/scene.yaml:[0-9]+: component 'Item' on object 'Game': field 'se13' is not assigned" "$work/out"
