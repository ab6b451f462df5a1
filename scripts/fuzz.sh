#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every harness of tests/fuzz for
# SECONDS each (default 60), one after the other, from its seed corpus and the
# crashes kept as regressions. What a run adds to the corpus stays under
# build/fuzz/work/NAME; a crash stops the script and is written to
# build/fuzz/work/NAME/crashes/ (keep it in tests/fuzz/regressions/NAME/
# once it is fixed).
# Usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
[[ $seconds =~ ^[1-9][0-9]*$ ]] || { echo "usage: scripts/fuzz.sh [SECONDS]" >&2; exit 2; }

names=()
for harness in tests/fuzz/*_fuzz.cpp; do names+=("$(basename "$harness" .cpp)"); done
((${#names[@]})) || { echo "no harness in tests/fuzz"; exit 0; }

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${names[@]}"

source scripts/sanitizers.sh
for name in "${names[@]}"; do
  work=build/fuzz/work/$name
  mkdir -p "$work/corpus" "$work/crashes"
  # The first folder is where libFuzzer writes what it finds; the others are
  # read only.
  inputs=("$work/corpus")
  for folder in "tests/fuzz/corpus/$name" "tests/fuzz/regressions/$name"; do
    [ -d "$folder" ] && inputs+=("$folder")
  done
  options=(-max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048
           -artifact_prefix="$work/crashes/" -print_final_stats=1)
  [ -f "tests/fuzz/$name.dict" ] && options+=(-dict="tests/fuzz/$name.dict")
  echo "== $name for ${seconds} s"
  if ! "build/fuzz/tests/fuzz/$name" "${options[@]}" "${inputs[@]}" >"$work/log" 2>&1; then
    tail -n 60 "$work/log"
    echo "$name crashed; the input is in $work/crashes/. Fix it, then keep the input in tests/fuzz/regressions/$name/."
    exit 1
  fi
  grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$work/log" || tail -n 3 "$work/log"
done
