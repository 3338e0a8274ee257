#include "hall/playback.hpp"

#include <atomic>
#include <memory>
#include <optional>

#include "game/program.hpp"
#include "run/run.hpp"

namespace varlok {

RunDescription playbackOf(KeyScript script, std::int64_t limit) {
  const std::int64_t lastPoll = script.keys.lastPoll();
  const std::vector<std::uint8_t> hiscore = script.hiscore;
  Run ahead({.script = script, .hiscoreInMemory = hiscore, .maxPolls = limit, .showsProgress = false});
  NullHost nothingShown;
  const std::atomic<bool> neverStopped{false};
  ahead.begin(nothingShown);
  const GameState& state = ahead.state();
  const Machine& machine = ahead.machine();
  std::shared_ptr<const Snapshot> lastGame;
  std::optional<std::int64_t> stops;
  while (ahead.advance(neverStopped)) {
    const Stop stop = state.place.stop;
    if (stop == Stop::playerPhase && state.place.phase == 1) {
      lastGame = std::make_shared<const Snapshot>(Snapshot{ahead.machine(), state});
    }
    // Every key typed and taken at a wait outside play: only a key goes on
    // from there, and none will come.
    if (pollsAt(stop) && stop != Stop::playerPhase && machine.polls() >= lastPoll &&
        machine.keyboard().waiting() == 0) {
      stops = machine.polls();
      break;
    }
  }
  if (!stops && ahead.end().why == End::maxPolls) {
    throw PlaybackError("the key script goes on past " + std::to_string(limit) + " polls");
  }
  // The seconds it started with, read from the clock when it names none.
  if (!script.seconds) script.seconds = machine.secondsRead();
  return {.from = std::move(lastGame), .script = std::move(script), .hiscoreInMemory = hiscore, .maxPolls = stops};
}

}  // namespace varlok
