#pragma once
// The state trace: one JSON object a line — every field at the start of each
// player phase, the score when game over begins, and how the run ended. The
// format, line by line, is docs/trace.md.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "game/program.hpp"

namespace varlok {

class Trace final : public RunWatcher {
 public:
  // Each line, with its newline, goes to `write`.
  explicit Trace(std::function<void(std::string_view line)> write) : write_(std::move(write)) {}

  void newGameStarts(const GameState& state) override;
  void playerPhaseStarts(const Machine& machine, const GameState& state) override;
  void gameOverBegins(const Machine& machine, const GameState& state) override;
  // `message` is written only for a run that ended in an error.
  void runEnds(const Machine& machine, const GameState& state, std::string_view why, std::string_view message);

 private:
  std::function<void(std::string_view)> write_;
  int game_ = 0;
  std::int64_t phase_ = 0;
  std::string line_;
};

}  // namespace varlok
