#pragma once
// The headless floor: whole runs of random keys, counted in player phases a
// second (no trace, no sound file). Agent benchmarks measure against it in
// the same run.
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>

#include "platform/key_script.hpp"
#include "run/run.hpp"

namespace varlok::bench {

// Random play as the soak plays it: a key every 1-11 polls, never the exit
// key, Enter every 400 polls so that every game over leads to the next game.
inline KeyScript randomKeys(std::int64_t polls) {
  static constexpr std::array<const char*, 12> keys = {" ", " ", " ", " ", ".", "0", "\0S", "\0R", "S", "R", "P", "q"};
  std::mt19937 rng(1);
  KeyScript script{30, {{1, "y"}, {1, " "}}};
  std::int64_t lastEnter = 2;
  for (std::int64_t poll = 2; poll <= polls; poll += 1 + static_cast<std::int64_t>(rng() % 11)) {
    if (poll - lastEnter >= 400) {
      script.keys.push_back({poll, "\r"});
      lastEnter = poll;
      continue;
    }
    const char* key = keys[rng() % keys.size()];
    script.keys.push_back({poll, key[0] == '\0' ? std::string(key, 2) : std::string(key)});
  }
  return script;
}

// A whole headless run of a million polls. The high-score file is a fresh
// empty one each run.
inline void WholeRun(benchmark::State& bench) {
  constexpr std::int64_t polls = 1'000'000;
  const KeyScript script = randomKeys(polls);
  const std::string hiscore = "/tmp/varlok-bench-hiscore";
  std::int64_t phases = 0;
  std::int64_t games = 0;
  for (auto _ : bench) {
    std::ofstream(hiscore, std::ios::out | std::ios::trunc).flush();
    Run run({.script = script, .hiscore = hiscore, .maxPolls = polls});
    NullHost host;
    const std::atomic<bool> neverStopped{false};
    // Player phases counted as they start; a trace would cost more than the game.
    run.begin(host);
    while (run.advance(neverStopped)) phases += run.state().place.stop == Stop::playerPhase ? 1 : 0;
    run.finish();
    games += run.state().place.game;
  }
  bench.counters["phases/s"] = benchmark::Counter(static_cast<double>(phases), benchmark::Counter::kIsRate);
  bench.counters["polls/s"] =
      benchmark::Counter(static_cast<double>(polls * bench.iterations()), benchmark::Counter::kIsRate);
  bench.counters["phases/run"] = static_cast<double>(phases / bench.iterations());
  bench.counters["games/run"] = static_cast<double>(games / bench.iterations());
}

}  // namespace varlok::bench
