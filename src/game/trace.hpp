#pragma once
// The state trace: one JSON object a line — every field at the start of each
// player phase, the score when game over begins, and how the run ended. The
// format, line by line, is docs/trace.md.
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/machine.hpp"
#include "state/game_state.hpp"

namespace varlok {

class Trace {
 public:
  // Each line, with its newline, goes to `write`.
  explicit Trace(std::function<void(std::string_view line)> write) : write_(std::move(write)) {}

  // After each step: a line where a player phase or game over begins.
  void stopped(const Machine& machine, const GameState& state);
  // `message` is written only for a run that ended in an error.
  void runEnds(const Machine& machine, const GameState& state, End why, std::string_view message);

 private:
  std::function<void(std::string_view)> write_;
  std::string line_;
};

}  // namespace varlok
