#!/usr/bin/env bash
# The monkey's long run: a million random taps on the game, its invariants
# checked after each, and the time it took. Usage:
# bench/monkey.sh [PATH/TO/torii] [TAPS] [SEED]   (the seed is random unless given)
set -euo pipefail
cd "$(dirname "$0")/.."
torii=${1:-build/release/torii}
taps=${2:-1000000}
seed=${3:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}
"$torii" monkey --taps "$taps" --seed "$seed" content/temple
