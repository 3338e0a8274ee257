#!/usr/bin/env bash
# The proof that runs stay sound, after the ordinary build and tests:
#   1. every target without SDL built with AddressSanitizer and
#      UndefinedBehaviorSanitizer (build-sanitize/), and its tests run;
#   2. a randomized headless soak of a million polls under those sanitizers;
#   3. resident memory flat over ten million polls, and Valgrind clean (on a
#      build without videos, build-valgrind/);
#   4. the libFuzzer targets, each for a bounded time (build-fuzz/);
#   5. the speed figures of the game and of agents in C++ and Python
#      (informative; nothing fails on them).
# usage: scripts/proof.sh [RELEASE-BUILD-FOLDER]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
release=${1:-build}
jobs=$(nproc)
fuzz_seconds=${VARLOK_FUZZ_SECONDS:-25}
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1

step() { echo; echo "== $*"; }

if [ ! -x "$release/src/app/varlok" ]; then
  echo "proof: no release build in $release/ (scripts/test.sh makes it)" >&2
  exit 1
fi

step "sanitizers: build"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARLOK_SANITIZE=ON \
  -DVARLOK_WINDOW=OFF -DVARLOK_BENCHMARKS=OFF > /dev/null
scripts/quietly cmake --build build-sanitize -j"$jobs"

step "sanitizers: tests"
scripts/run-tests build-sanitize

step "sanitizers: soak"
python3 tools/soak.py --binary build-sanitize/src/app/varlok --long-game tests/soak/wave-cap.keys \
  --polls 1000000

step "memory: ten million polls"
python3 tools/memory_check.py --binary "$release/src/app/varlok" --polls 10000000

step "memory: Valgrind"
# A build without videos: libraries that FFmpeg's load use instructions
# Valgrind does not know, and stop it before the program starts.
cmake -S . -B build-valgrind -DCMAKE_BUILD_TYPE=Release -DVARLOK_VIDEO=OFF -DVARLOK_TESTS=OFF \
  -DVARLOK_BENCHMARKS=OFF > /dev/null
scripts/quietly cmake --build build-valgrind -j"$jobs" --target varlok
valgrind_folder=$(mktemp -d)
trap 'rm -rf "$valgrind_folder"' EXIT
python3 tools/random_keys.py --seed 5 --polls 100000 > "$valgrind_folder/run.keys"
valgrind --quiet --error-exitcode=1 --leak-check=full --show-leak-kinds=definite,indirect,possible \
  --errors-for-leak-kinds=definite,indirect,possible \
  build-valgrind/src/app/varlok --headless --keys "$valgrind_folder/run.keys" --max-polls 100000 \
  --hiscore "$valgrind_folder/HISCORE" --trace "$valgrind_folder/trace.jsonl" \
  --dump-screen "$valgrind_folder/screen.png"
echo "valgrind: 100000 polls, no error and no leak"

step "fuzzing: build"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARLOK_FUZZ=ON \
  -DVARLOK_TESTS=OFF -DVARLOK_BENCHMARKS=OFF -DVARLOK_WINDOW=OFF > /dev/null
targets=(key_script tune number_format high_score)
scripts/quietly cmake --build build-fuzz -j"$jobs" --target "${targets[@]/#/fuzz_}"

step "fuzzing: ${fuzz_seconds} s a target"
for target in "${targets[@]}"; do
  # What a run finds goes to build-fuzz/, never into the kept corpus.
  found=build-fuzz/found/$target
  mkdir -p "$found"
  log=build-fuzz/$target.log
  if ! "build-fuzz/fuzz/fuzz_$target" -max_total_time="$fuzz_seconds" -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$found/" "$found" "fuzz/corpus/$target" > "$log" 2>&1; then
    tail -n 40 "$log"
    echo "fuzz_$target failed: the input is in $found/" >&2
    exit 1
  fi
  echo "fuzz_$target: $(sed -n 's/^stat::number_of_executed_units: *//p' "$log") executions, no failure"
done

step "speed"
"$release/bench/bench_game_speed" --benchmark_min_time=0.5
"$release/bench/bench_agent" --benchmark_min_time=0.5
if [ -d "$release/python" ]; then
  python=$(sed -n 's/^Python3_EXECUTABLE:FILEPATH=//p' "$release/CMakeCache.txt")
  PYTHONPATH="$release/python" "$python" bench/bench_python.py --floor "$release/bench/bench_agent"
fi
echo "on $(nproc) cores"
