/*
 * Turns the step that reaches game over into a KeptGame, timed from the first player phase seen
 * before it, so stepped must be called after each step of the run.
 */
#include "hall/game_keeper.hpp"

#include <ctime>
#include <sstream>

namespace varlok {

std::optional<KeptGame> GameKeeper::stepped(Run& run, std::chrono::system_clock::time_point now) {
  const GameState& state = run.state();
  const Machine& machine = run.machine();
  const Place& place = state.place;
  // A later game's first phase overwrites this, so each length counts from its own game's start.
  if (place.stop == Stop::playerPhase && place.phase == 1) gameStart_ = machine.now();
  if (place.stop != Stop::gameOver) return std::nullopt;
  Run::SoFar soFar = run.soFar();
  std::ostringstream keys;
  writeKeyScript(keys, soFar.script);
  // id stays 0 here; the store numbers the game. The cast comes before the division so that parts
  // of a second survive.
  return KeptGame{.score = static_cast<std::int64_t>(state.score),
                  .date = utcDate(now),
                  .colour = state.monochrome == 0,
                  .seconds = static_cast<double>(machine.now() - gameStart_) / timerHz,
                  .game = place.game,
                  .polls = machine.polls(),
                  .hiscore = soFar.hiscore.value_or(std::vector<std::uint8_t>{}),
                  .keys = keys.str(),
                  .version = version_};
}

std::string utcDate(std::chrono::system_clock::time_point time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[sizeof "2024-05-01T12:00:00Z"];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

}  // namespace varlok
