#!/usr/bin/env bash
# The game in a real window on a virtual display: it opens at the title at
# once, and mouse clicks start a new game, play the opening, turn right, and
# unlock the hint by watching our rewarded ad to its end; closed and opened
# again, it continues from its save file into play.
# Usage: window_smoke.sh PATH/TO/torii
# With TORII_WINDOW_SHOTS=DIR (and ImageMagick's import), it also saves what
# the window showed at each step there.
set -euo pipefail
torii=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_DATA_HOME=$work/data

run() {
  "$torii" --verbose --quit-after "$1" 2>"$work/log$2" &
  pid=$!
  for _ in $(seq 100); do
    win=$(xdotool search --name '^torii$' 2>/dev/null | head -n 1) && [ -n "$win" ] && break
    sleep 0.1
  done
  [ -n "${win:-}" ] || { echo "no window appeared"; cat "$work/log$2"; exit 1; }
  eval "$(xdotool getwindowgeometry --shell "$win")"  # WIDTH, HEIGHT
  # Canvas units (1500 x 2500, scaled to fit what the banner's strip of 230
  # leaves below it, kept from the first frame, and centred) to window pixels.
  click() {
    python3 - "$WIDTH" "$HEIGHT" "$1" "$2" <<'PY' | { read -r x y; xdotool mousemove --window "$win" "$x" "$y" click 1; }
import math, sys
w, h, cx, cy = map(float, sys.argv[1:])
s = min(w / 1500, h / (2500 + 230))
free = h - math.floor(230 * s)
print(int((w - 1500 * s) // 2 + cx * s), int((free - 2500 * s) // 2 + cy * s))
PY
  }
  shot() {
    [ -n "${TORII_WINDOW_SHOTS:-}" ] && import -window "$win" "$TORII_WINDOW_SHOTS/$1.png" || true
  }
  if [ "$2" = 1 ]; then
    sleep 1.8; click 750 1670    # new game
    sleep 5;   click 750 1250    # the opening screen
    sleep 19;  click 1400 1250   # play, with the banner below: turn right
    sleep 1;   shot banner; click 1370 120    # the menu
    sleep 0.5; click 750 1190    # hint: the offer of a video
    sleep 0.5; click 750 1370    # watch it
    sleep 2;   shot rewarded
    sleep 4;   shot rewarded_end; click 1360 140    # played to its end: close it
    sleep 1;   shot hint
  else
    sleep 1.8; click 750 1970    # continue
    sleep 5                      # held, a press shows what can be tapped and taps nothing
    xdotool mousemove --window "$win" $((WIDTH / 2)) $((HEIGHT / 2)) mousedown 1
    sleep 0.8; shot reveal; xdotool mouseup 1
    sleep 0.3; click 1400 1250   # play: turn right
  fi
  wait "$pid"
}
export -f run
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c "$(declare -f run); torii='$torii' work='$work' run 43 1"
grep -qx 'doesHaveSaisyo=true' "$work/data/torii/save.txt" || { echo "the new game was not saved"; exit 1; }
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c "$(declare -f run); torii='$torii' work='$work' run 10 2"

grep -q '^drawn ' "$work/log1" || { echo "the window never drew"; cat "$work/log1"; exit 1; }
for want in 'StaIma' 'OpeningTap' 'FRight'; do
  grep -q ": $want\$" "$work/log1" || { echo "no tap reached $want"; cat "$work/log1"; exit 1; }
done
for want in 'HandleRewardedAdRewarded event received for 1 hint' 'HandleRewardedAdClosed event received'; do
  grep -q "$want" "$work/log1" || { echo "the rewarded ad did not play to its reward: no '$want'"; cat "$work/log1"; exit 1; }
done
grep -q ': services$' "$work/log1" || { echo "no tap reached the rewarded ad"; cat "$work/log1"; exit 1; }
[ "$(grep -c '^tap ' "$work/log2")" = 2 ] || { echo "a held press tapped something"; cat "$work/log2"; exit 1; }
for want in 'ConIma' 'FRight'; do
  grep -q ": $want\$" "$work/log2" || { echo "after reopening, no tap reached $want"; cat "$work/log2"; exit 1; }
done
echo "window: title drawn, new game, opening, turned right, hint unlocked by the rewarded ad; reopened, continued, turned right"
