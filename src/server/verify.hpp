#pragma once
// A claimed score, checked by replaying its key script headless against the
// high-score bytes it started from, held in memory: the claim holds when one
// of the run's games reaches game over with exactly that score. This is the
// one place that drives a run for the server.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/key_script.hpp"

namespace varlok {

// What one replay may cost. A minute of play is some thousand polls and a
// few milliseconds; a long game of half an hour still far inside both.
struct ReplayLimits {
  std::int64_t polls = 10'000'000;
  std::chrono::milliseconds processorTime{1'000};
};

struct Verdict {
  bool shown = false;
  // When not: why, in one line.
  std::string reason{};
  // When shown: which game of the run, the polls up to its game over (the
  // script's keys after them play no part in it) and its length in seconds
  // of game time.
  int game = 0;
  std::int64_t polls = 0;
  double seconds = 0;
};

// The script must name its seconds, or the replay would depend on the clock.
// Runs on any thread; replays on several threads at once are independent.
Verdict verifyClaim(const KeyScript& script, const std::vector<std::uint8_t>& hiscore, std::int64_t claimedScore,
                    const ReplayLimits& limits = {});

}  // namespace varlok
