#!/usr/bin/env bash
# Sets up, builds the release build and opens the game in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target torii
exec build/release/torii "$@"
