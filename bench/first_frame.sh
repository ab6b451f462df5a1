#!/usr/bin/env bash
# Time from process start to the first frame on screen, read from outside by
# the screen (bench/first_pixels.py polls the root window of a virtual
# display), next to ScummVM's in the same run, the two taking turns: ScummVM
# starting Beneath a Steel Sky, timed to its first pixels (its own splash)
# and to the game's first splash, the next picture after it. ScummVM and the
# game are for this benchmark only (apt-get install scummvm
# beneath-a-steel-sky); without them feh (apt-get install feh) opening a PNG
# of torii's own title stands in, and without either torii is timed alone.
# Usage: bench/first_frame.sh [PATH/TO/torii] [RUNS]
set -euo pipefail
torii=${1:-build/release/torii}
runs=${2:-9}
here=$(cd "$(dirname "$0")" && pwd)
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
# A home of its own, no save: the title is what comes up; ScummVM's
# configuration is written there too.
export HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache
screen="-screen 0 1080x1800x24"
sky=/usr/share/scummvm/beneath-a-steel-sky
if [ -x /usr/games/scummvm ] && [ -d "$sky" ]; then
  # Without a sound card ScummVM stops at the game's first sound: SDL's
  # silent driver stands in for one (torii opens its sound after the first
  # frame, and goes on without any).
  xvfb-run -a -s "$screen" python3 "$here/first_pixels.py" "$runs" torii -- "$torii" \
    scummvm@2 -- env SDL_AUDIODRIVER=dummy /usr/games/scummvm --config="$home/scummvm.ini" -e null -p "$sky" sky
elif command -v feh >/dev/null; then
  echo "(ScummVM or Beneath a Steel Sky is not installed: feh stands in)"
  title=$home/title.png
  # The window is 4/5 of the screen's height, in the portrait's shape (1500 x 2730).
  xvfb-run -a -s "$screen" python3 "$here/first_pixels.py" --png 791x1440:"$title" "$runs" \
    torii -- "$torii" feh -- feh --no-menus "$title"
else
  echo "(neither ScummVM nor feh is installed: torii alone)"
  xvfb-run -a -s "$screen" python3 "$here/first_pixels.py" "$runs" torii -- "$torii"
fi
