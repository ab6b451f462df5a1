#!/usr/bin/env bash
# Time from process start to the first frame on screen, read from outside by
# the screen (bench/first_pixels.py polls the root window of a virtual
# display), next to a picture viewer's in the same run: feh opening a PNG of
# torii's own title, as the window shows it. feh is for this benchmark
# only (apt-get install feh); without it torii is timed alone.
# Usage: bench/first_frame.sh [PATH/TO/torii] [RUNS]
set -euo pipefail
torii=${1:-build/release/torii}
runs=${2:-9}
here=$(cd "$(dirname "$0")" && pwd)
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
# A home of its own, no save: the title is what comes up.
export HOME=$home XDG_DATA_HOME=$home/data
title=$home/title.png
if command -v feh >/dev/null; then
  # The window is 4/5 of the screen's height, in the portrait's shape (1500 x 2730).
  xvfb-run -a -s "-screen 0 1080x1800x24" python3 "$here/first_pixels.py" --png 791x1440:"$title" "$runs" \
    torii -- "$torii" feh -- feh --no-menus "$title"
else
  echo "(feh is not installed: torii alone)"
  xvfb-run -a -s "-screen 0 1080x1800x24" python3 "$here/first_pixels.py" "$runs" torii -- "$torii"
fi
