#pragma once
// The state trace: one JSON object a line — every field at the start of each
// player phase, the score when game over begins, and how the run ended.
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "game/program.hpp"

namespace varlok {

class Trace final : public RunWatcher {
 public:
  Trace(std::ostream& out, const Machine& machine) : out_(out), machine_(machine) {}

  void newGameStarts(const GameState& state) override;
  void playerPhaseStarts(const GameState& state) override;
  void gameOverBegins(const GameState& state) override;
  // `message` is written only for a run that ended in an error.
  void runEnds(const GameState& state, std::string_view why, std::string_view message);

 private:
  std::ostream& out_;
  const Machine& machine_;
  int game_ = 0;
  std::int64_t phase_ = 0;
  std::string line_;
};

// A run without a trace.
class Untraced final : public RunWatcher {
 public:
  void newGameStarts(const GameState&) override {}
  void playerPhaseStarts(const GameState&) override {}
  void gameOverBegins(const GameState&) override {}
};

}  // namespace varlok
