#!/usr/bin/env bash
# The game in a real window on a virtual display: it opens at the title at
# once, and mouse clicks start a new game, play the opening, turn right, and
# unlock the hint by watching our rewarded ad to its end; closed and opened
# again, it continues from its save file into play, where a held press shows
# the places to tap and taps nothing, and the camera keeps a photo that the
# album shows and the save's folder holds.
# Each click waits for the screen it is meant for: the window, run with
# --verbose, says after every frame it draws what is up, where the canvas
# lies and which controls a tap reaches. Nothing here is paced by the clock,
# so a slow machine plays the same game, only later.
# Usage: window_smoke.sh PATH/TO/torii
# With TORII_WINDOW_SHOTS=DIR (and ImageMagick's import), it also saves what
# the window showed at each step there.
set -euo pipefail
torii=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_DATA_HOME=$work/data

run() {
  log=$work/log$1
  "$torii" --verbose 2>"$log" &
  pid=$!
  bound=$((SECONDS + 240))  # for the whole run, however slow the machine
  seen=0                    # lines of the log already looked at
  fail() { echo "$1"; echo "--- the window's log:"; tail -n 40 "$log"; kill "$pid" 2>/dev/null; exit 1; }
  # Waits for a line of the log, after those already seen, that matches the
  # extended regular expression; the line's number becomes `seen`.
  await() {
    while :; do
      found=$(tail -n +$((seen + 1)) "$log" | grep -n -E -m 1 "$1" || true)
      if [ -n "$found" ]; then seen=$((seen + ${found%%:*})); line=${found#*:}; return; fi
      kill -0 "$pid" 2>/dev/null || fail "the window closed while waiting for: $2"
      [ "$SECONDS" -lt "$bound" ] || fail "gave up waiting for: $2"
      sleep 0.1
    done
  }
  # Waits until the frame last drawn matches the extended regular expression;
  # that frame's line becomes `line`.
  screen() {
    while :; do
      line=$(grep '^screen ' "$log" | tail -n 1)
      grep -q -E "$1" <<<"$line" && return
      kill -0 "$pid" 2>/dev/null || fail "the window closed while waiting for: $2"
      [ "$SECONDS" -lt "$bound" ] || fail "gave up waiting for: $2"
      sleep 0.1
    done
  }
  # Waits until the frame last drawn is one in which a tap reaches the control.
  screen_with() { screen "^screen .* controls (.*,)?$1(,.*)?( says .*)?\$" "$2"; }
  # Window pixels of a canvas point, from the last frame's "canvas OX OY SCALE".
  at() {
    read -r _ _ _ _ ox oy scale _ <<<"$line"
    echo "$(awk -v o="$ox" -v s="$scale" -v c="$1" 'BEGIN { printf "%d", o + c * s }')" \
         "$(awk -v o="$oy" -v s="$scale" -v c="$2" 'BEGIN { printf "%d", o + c * s }')"
  }
  click() { read -r x y <<<"$(at "$1" "$2")"; xdotool mousemove --window "$win" "$x" "$y" click 1; }
  shot() { [ -n "${TORII_WINDOW_SHOTS:-}" ] && import -window "$win" "$TORII_WINDOW_SHOTS/$1.png" || true; }

  until win=$(xdotool search --name '^torii$' 2>/dev/null | head -n 1) && [ -n "$win" ]; do
    kill -0 "$pid" 2>/dev/null || fail "no window appeared"
    [ "$SECONDS" -lt "$bound" ] || fail "no window appeared"
    sleep 0.1
  done
  await '^drawn ' "the first frame"
  if [ "$1" = 1 ]; then
    screen_with StaIma "the title's new game";        click 750 1670
    screen_with OpeningTap "the opening screen";      click 750 1250
    screen_with FRight "play, after the opening";     shot banner; click 1400 1250
    await ': FRight$' "the turn to the right"
    screen_with MenuButton "the wall to the right";  click 1370 120
    screen_with MenuHint "the menu";                  click 750 1190
    screen_with HintAWatch "the offer of a video"    ; click 750 1370
    screen '^screen rewarded ' "the rewarded ad";       shot rewarded
    screen '^screen rewarded .* controls close says .*報酬を獲得しました' "the end of the rewarded ad"
    shot rewarded_end; click 1360 140
    await 'HandleRewardedAdClosed event received' "the ad's close reaching the game"
    screen '^screen none ' "the hint";                shot hint
  else
    screen_with ConIma "the title's continue";        click 750 1970
    screen_with FRight "play, continued"
    read -r x y <<<"$(at 750 1250)"
    xdotool mousemove --window "$win" "$x" "$y" mousedown 1
    screen '^screen none reveal=1 ' "the places to tap, shown by a held press"; shot reveal
    xdotool mouseup 1
    screen '^screen none reveal=0 ' "the held press let go"
    screen_with FRight "play, after the held press"; click 1400 1250
    await ': FRight$' "the turn to the right"
    # The camera keeps a photo with a flash; held, it opens the album, whose
    # photo shows full-screen until the next click.
    screen_with camera "the camera, offered";       click 1248 120
    await ': photo$' "the photo"
    # The "photo" line comes before the flash's first frame, so the frame
    # last drawn may still be the one before the photo. The photo's file is
    # written in the first pass with nothing new to draw: from then on the
    # frame last drawn is up to date, and the flash is over once it is one
    # that offers the camera.
    until [ -f "$work/data/torii/photo-0001.png" ]; do
      kill -0 "$pid" 2>/dev/null || fail "the window closed while waiting for: the photo's file"
      [ "$SECONDS" -lt "$bound" ] || fail "gave up waiting for: the photo's file"
      sleep 0.1
    done
    screen '^screen none .*controls .*camera' "the flash over"
    read -r x y <<<"$(at 1248 120)"
    xdotool mousemove --window "$win" "$x" "$y" mousedown 1
    screen '^screen album .* says アルバム \| 1 / 12' "the album, opened by a held press"; shot album
    xdotool mouseup 1
    click 320 565
    screen '^screen photo .*controls delete' "the photo full-screen"; shot photo
    click 750 1000
    screen '^screen album ' "the album again"; click 1230 155
    screen '^screen none ' "the album closed"
  fi
  kill -TERM "$pid"  # the window closes as when its close button is pressed
  wait "$pid" || fail "the window did not close cleanly"
}
export -f run
# A display number of its own: two runs side by side (another checkout's
# tests) would otherwise both take the first free one.
display=$((100 + RANDOM % 800))
xvfb-run -a -n "$display" -s "-screen 0 1280x1024x24" bash -c "$(declare -f run); torii='$torii' work='$work' run 1"
grep -qx 'doesHaveSaisyo=true' "$work/data/torii/save.txt" || { echo "the new game was not saved"; exit 1; }
xvfb-run -a -n "$display" -s "-screen 0 1280x1024x24" bash -c "$(declare -f run); torii='$torii' work='$work' run 2"

grep -q 'HandleRewardedAdRewarded event received for 1 hint' "$work/log1" ||
  { echo "the rewarded ad did not play to its reward"; cat "$work/log1"; exit 1; }
grep -q ': services$' "$work/log1" || { echo "no tap reached the rewarded ad"; cat "$work/log1"; exit 1; }
[ "$(grep -c '^tap .*: FRight$\|^tap .*: ConIma$' "$work/log2")" = 2 ] || { echo "a held press tapped something"; cat "$work/log2"; exit 1; }
[ -f "$work/data/torii/photo-0001.png" ] || { echo "the photo was not kept beside the save"; ls "$work/data/torii"; exit 1; }
echo "window: title drawn, new game, opening, turned right, hint unlocked by the rewarded ad; reopened, continued, a held press showed the places, turned right, kept a photo and saw it in the album"
