#!/usr/bin/env bash
# `torii check` on a copy of the scene with a control bound to a step that does
# not exist and a field left unassigned: it fails and names both problems with
# their file, line and object. Then a copy with a bad value, which `torii
# check`, `solve`, `test` and the window all refuse by naming it.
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

# A wall file gives a picture as a mapping: every command that reads the scene
# names the file, the line and the object, and none of them aborts.
cp -r "$scene" "$work/mapping"
sed -i '0,/^picture: \(.*\)/s//picture: {file: \1}/' "$work/mapping/walls/wall_05.yaml"
want="mapping/walls/wall_05.yaml:5: object 'Wall5': 'picture' must be a text, not a mapping"
expect_named() {  # expect_named EXIT_STATUS OUTPUT_FILE WHAT
  [ "$1" -eq 1 ] || [ "$1" -eq 2 ] || { echo "$3 ended with status $1"; cat "$2"; exit 1; }
  grep -qF "$want" "$2" || { echo "$3 did not name the file, line and object"; cat "$2"; exit 1; }
}
status=0; "$torii" check "$work/mapping" >"$work/out" 2>&1 || status=$?
expect_named "$status" "$work/out" "torii check"
status=0; "$torii" solve "$work/mapping" >"$work/out" 2>&1 || status=$?
expect_named "$status" "$work/out" "torii solve"
status=0
TORII_SCENE="$work/mapping" "$torii" test "$(dirname "$0")/../title/opening.play" >"$work/out" 2>&1 || status=$?
expect_named "$status" "$work/out" "torii test"
if command -v xvfb-run >/dev/null; then
  # As in the window's own test: the graphics drivers leave allocations behind.
  status=0
  HOME=$work ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" xvfb-run -a "$torii" --scene "$work/mapping" --quit-after 5 >"$work/out" 2>&1 || status=$?
  grep -q "this build has no window" "$work/out" || expect_named "$status" "$work/out" "the window"
fi
echo "every command names $want"
