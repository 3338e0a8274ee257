#pragma once
// The games a run finishes, as the hall of fame keeps them. After each step
// of a run made with keepsItsStart, the game that reached game over at that
// step: its score, colour answer, length and number, and the key script of
// the whole run up to it with the high-score bytes the run started from.
#include <chrono>
#include <optional>
#include <string>

#include "hall/kept_game.hpp"
#include "run/run.hpp"

namespace varlok {

class GameKeeper {
 public:
  // `version`: the program's, kept with each game.
  explicit GameKeeper(std::string version) : version_(std::move(version)) {}

  // `now`: the wall clock's time, the game's date when it ended at this step.
  std::optional<KeptGame> stepped(Run& run, std::chrono::system_clock::time_point now);

 private:
  std::string version_;
  GameTime gameStart_ = 0;
};

// A time as the hall of fame writes it: UTC, "2024-05-01T12:00:00Z".
std::string utcDate(std::chrono::system_clock::time_point time);

}  // namespace varlok
