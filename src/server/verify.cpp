#include "server/verify.hpp"

#include <time.h>

#include <atomic>
#include <cmath>
#include <vector>

#include "game/program.hpp"
#include "run/run.hpp"

namespace varlok {
namespace {

std::chrono::nanoseconds threadProcessorTime() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// The clock of a thread is a system call: read it this many steps apart (a
// few hundred microseconds of replay).
constexpr std::int64_t stepsBetweenClocks = 4096;

// The score is a single: whole, and exactly the number claimed.
bool isClaimed(float score, std::int64_t claimed) {
  const double whole = score;
  return whole == std::floor(whole) && whole < 0x1p62 && static_cast<std::int64_t>(whole) == claimed;
}

// The scores of the games that ended, for the reason of a refusal.
std::string scoresSeen(const std::vector<std::int64_t>& scores) {
  if (scores.empty()) return {};
  std::string text = " (its games ended at ";
  for (std::size_t i = 0; i < scores.size(); ++i) {
    if (i == 5) return text + "...)";
    text += (i == 0 ? "" : ", ") + std::to_string(scores[i]);
  }
  return text + " points)";
}

}  // namespace

Verdict verifyClaim(const KeyScript& script, const std::vector<std::uint8_t>& hiscore, std::int64_t claimedScore,
                    const ReplayLimits& limits) {
  if (!script.seconds) return {.reason = "the key script has no 'seconds' line"};
  Run run({.script = script, .hiscoreInMemory = hiscore, .maxPolls = limits.polls, .showsProgress = false});
  NullHost nothingShown;
  const std::atomic<bool> neverStopped{false};
  run.begin(nothingShown);
  const GameState& state = run.state();
  const Machine& machine = run.machine();
  const std::chrono::nanoseconds deadline = threadProcessorTime() + limits.processorTime;
  const std::string claim = " before a game over at " + std::to_string(claimedScore) + " points";
  std::vector<std::int64_t> scores;
  GameTime gameStart = 0;
  for (std::int64_t steps = 1; run.advance(neverStopped); ++steps) {
    const Stop stop = state.place.stop;
    if (stop == Stop::playerPhase && state.place.phase == 1) gameStart = machine.now();
    if (stop == Stop::gameOver) {
      if (isClaimed(state.score, claimedScore)) {
        return {.shown = true,
                .game = state.place.game,
                .polls = machine.polls(),
                .seconds = static_cast<double>(machine.now() - gameStart) / timerHz};
      }
      if (scores.size() < 6) scores.push_back(static_cast<std::int64_t>(state.score));
    }
    // Every key typed and taken at a wait outside play: only a key goes on
    // from there, and none will come.
    const bool waitsForever = pollsAt(stop) && stop != Stop::playerPhase && machine.polls() >= script.keys.lastPoll() &&
                              machine.keyboard().waiting() == 0;
    if (waitsForever) return {.reason = "the key script's keys ran out" + claim + scoresSeen(scores)};
    if (steps % stepsBetweenClocks == 0 && threadProcessorTime() > deadline) {
      return {.reason = "the replay used its " + std::to_string(limits.processorTime.count()) +
                        " ms of processor time" + claim + scoresSeen(scores)};
    }
  }
  run.finish();
  const RunEnd& end = run.end();
  std::string reason;
  if (end.why == End::maxPolls) {
    reason = "the replay reached its limit of " + std::to_string(limits.polls) + " polls" + claim;
  } else if (end.why == End::error) {
    reason = "the replay failed with \"" + end.message + "\"" + claim;
  } else {
    reason = "the key script left the program" + claim;
  }
  return {.reason = reason + scoresSeen(scores)};
}

}  // namespace varlok
