#!/usr/bin/env bash
# `torii monkey --road`: a road that does not play again is a fault naming
# its file and line, and the command it prints plays the same fault again;
# what random play fell short of (--require-controls, --require-keys) is
# named and fails the run; options that cannot be met are refused.
# Usage: monkey_output.sh PATH/TO/torii SCENE_DIR
set -euo pipefail
torii=$1 scene=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run() {  # run STATUS ARGS...: the monkey ends with STATUS; its output in $work/out
  local want=$1 status=0
  shift
  "$torii" monkey "$@" >"$work/out" 2>&1 || status=$?
  [ "$status" -eq "$want" ] || { echo "monkey $* ended with status $status, not $want"; cat "$work/out"; exit 1; }
}
says() {  # says TEXT: the last run said it
  grep -qF -- "$1" "$work/out" || { echo "the monkey did not say '$1'"; cat "$work/out"; exit 1; }
}

printf '# the title, then a tap on nothing\nwait 1\ntap ConIma\nwait 4\ntap Nowhere\n' >"$work/road.play"
run 1 --taps 50 --seed 4 --road "$work/road.play" --round-taps 1 "$scene"
says "the road does not play again: $work/road.play:5: no object 'Nowhere' in the scene"
again=$(sed -n 's/^play it again: torii monkey //p' "$work/out")
case "$again" in
  *"--road $work/road.play --round-taps 1 $scene") ;;
  *) echo "the command to play it again names not the road and the rounds: $again"; exit 1 ;;
esac
fault=$(grep '^FAULT' "$work/out")
read -ra words <<<"$again"
run 1 "${words[@]}"
[ "$(grep '^FAULT' "$work/out")" = "$fault" ] || { echo "played again, another fault:"; cat "$work/out"; exit 1; }

run 1 --taps 20 --seed 1 --require-controls 100 --require-keys all "$scene"
says "NOT ENOUGH: random play tapped "
says "never tapped: "
says "random play never made the game write "
says " saved keys: doesHave"
run 0 --taps 20 --seed 1 --require-controls 0 "$scene"

run 2 --taps 20 --round-taps 5 "$scene"
says "--round-taps needs a --road"
run 2 --taps 20 --require-keys some "$scene"
says "--require-keys takes 'all', not 'some'"
run 2 --taps 20 --require-controls 101 "$scene"
says "--require-controls takes a percentage from 0 to 100, not '101'"
echo "the monkey names a road that does not play again, plays its fault again, and names what it fell short of"
