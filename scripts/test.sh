#!/usr/bin/env bash
# Sets up, then builds and runs every test twice: under AddressSanitizer and
# UndefinedBehaviorSanitizer, and as the optimised release build; then the
# tests of what crosses threads under ThreadSanitizer; then every fuzzing
# harness for 30 seconds; then the web build in a browser.
# Usage: scripts/test.sh [STEP...], the steps debug, release, package, tsan,
# fuzz and web (all of them when none is named), e.g. scripts/test.sh tsan.
set -euo pipefail
cd "$(dirname "$0")/.."
steps=("$@")
((${#steps[@]})) || steps=(debug release package tsan fuzz web)
step() { [[ " ${steps[*]} " == *" $1 "* ]]; }
scripts/setup.sh
source scripts/sanitizers.sh
for preset in debug release; do
  step "$preset" || continue
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset" -j "$(nproc)"
done
# The Debian package of the release build: checked, unpacked, played.
if step package; then
  echo "== package"
  scripts/package.sh
fi
# The tests of what crosses threads (rewards arrive on the ad network's own
# thread; the solver's rounds; a picture's bands rasterised on two threads),
# under ThreadSanitizer. This filter is the one list of them.
if step tsan; then
  echo "== tsan"
  cmake --preset tsan >/dev/null
  cmake --build --preset tsan --target torii_tests  # only what the filter below runs
  tsan_tests=(build/tsan/torii_tests --gtest_filter='Controller.Reward*:Simulated.ARewardedAd*:Ads.AClosedInterstitial*:NetworkThread.*:Solver.*:Drawing.APictureOfManyBands*')
  if ! "${tsan_tests[@]}" >build/tsan/run.log 2>&1; then
    cat build/tsan/run.log
    # Some kernels lay memory out where ThreadSanitizer cannot work; without
    # address randomisation it can.
    grep -q 'unexpected memory mapping' build/tsan/run.log || exit 1
    echo "(again without address randomisation)"
    setarch "$(uname -m)" -R "${tsan_tests[@]}"
  else
    tail -n 3 build/tsan/run.log
  fi
fi
# The readers of what players and content makers hand the game, fuzzed for a
# bounded time each (docs/fuzzing.md).
if step fuzz; then
  echo "== fuzz"
  scripts/fuzz.sh 30
fi
# The web build in headless Chromium, Firefox and WebKit: build, then in each
# a short game by touch, a reload, continue, and offline (about a minute each).
if step web; then
  if command -v emcmake >/dev/null && command -v chromium >/dev/null && command -v node >/dev/null; then
    echo "== web"
    scripts/web.sh test
  else
    echo "== web: skipped (emscripten, chromium or node missing; scripts/setup.sh installs them)"
  fi
fi
