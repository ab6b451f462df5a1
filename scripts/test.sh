#!/usr/bin/env bash
# Sets up, then builds and runs every test twice: under AddressSanitizer and
# UndefinedBehaviorSanitizer, and as the optimised release build; then the
# tests of what crosses threads under ThreadSanitizer; then every fuzzing
# harness for 45 seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
for preset in debug release; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset" -j "$(nproc)"
done
# The Debian package of the release build: checked, unpacked, played.
echo "== package"
scripts/package.sh
# Rewards arrive on the ad network's own thread.
echo "== tsan"
cmake --preset tsan >/dev/null
cmake --build --preset tsan
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1}"
tsan_tests=(build/tsan/torii_tests --gtest_filter='Controller.Reward*:Simulated.ARewardedAd*:Ads.AClosedInterstitial*:NetworkThread.*:Solver.*')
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
# The readers of what players and content makers hand the game, fuzzed for a
# bounded time each (docs/fuzzing.md).
echo "== fuzz"
scripts/fuzz.sh 45
# The web build in headless Chromium, Firefox and WebKit: build, then in each
# a short game by touch, a reload, continue, and offline (about a minute each).
if command -v emcmake >/dev/null && command -v chromium >/dev/null && command -v node >/dev/null; then
  echo "== web"
  scripts/web.sh test
else
  echo "== web: skipped (emscripten, chromium or node missing; scripts/setup.sh installs them)"
fi
