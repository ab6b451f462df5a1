#!/usr/bin/env bash
# The window's costs on a virtual display of 1080 x 1800: the peak memory after
# walking all 74 walls by mouse clicks, the slowest turn to a wall, and the
# processor time on a still wall; then the time to the first drawn frame.
# Usage: bench/window_bench.sh [PATH/TO/torii]
set -euo pipefail
torii=${1:-build/release/torii}
here=$(cd "$(dirname "$0")" && pwd)
xvfb-run -a -s "-screen 0 1080x1800x24" python3 "$here/window_walk.py" "$torii" --walk --idle 20
"$here/first_frame.sh" "$torii" 9
