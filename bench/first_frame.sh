#!/usr/bin/env bash
# Time from process start to the first drawn frame of the desktop window, on
# a virtual display. Usage: bench/first_frame.sh [PATH/TO/torii] [RUNS]
set -euo pipefail
torii=${1:-build/release/torii}
runs=${2:-5}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
measure() {
  for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    HOME=$home "$torii" --verbose --quit-after 1 2>&1 | while IFS= read -r line; do
      case $line in drawn*) echo $(( ($(date +%s%N) - start) / 1000000 )); break ;; esac
    done
  done
}

export torii runs home
xvfb-run -a bash -c "$(declare -f measure); measure" | sort -n | awk '{a[NR]=$1} END {printf "first drawn frame: median %d ms of %d runs (min %d, max %d)\n", a[int((NR+1)/2)], NR, a[1], a[NR]}'
