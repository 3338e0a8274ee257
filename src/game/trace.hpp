#pragma once
// The state trace: one JSON object a line — every field at the start of each
// player phase, the score when game over begins, and how the run ended. The
// format, line by line, is docs/trace.md.
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "game/program.hpp"

namespace varlok {

class Trace final : public RunWatcher {
 public:
  explicit Trace(std::ostream& out) : out_(out) {}

  void newGameStarts(const GameState& state) override;
  void playerPhaseStarts(const Machine& machine, const GameState& state) override;
  void gameOverBegins(const Machine& machine, const GameState& state) override;
  // `message` is written only for a run that ended in an error.
  void runEnds(const Machine& machine, const GameState& state, std::string_view why, std::string_view message);

 private:
  std::ostream& out_;
  int game_ = 0;
  std::int64_t phase_ = 0;
  std::string line_;
};

}  // namespace varlok
