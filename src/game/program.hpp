#pragma once
#include "platform/machine.hpp"
#include "play/frame_loop.hpp"
#include "state/game_state.hpp"

namespace varlok {

// Told where a run stands (the trace listens here).
class RunWatcher : public PlayWatcher {
 public:
  virtual void newGameStarts(const GameState& state) = 0;
  virtual void gameOverBegins(const Machine& machine, const GameState& state) = 0;
};

// A run that nobody watches.
class Unwatched final : public RunWatcher {
 public:
  void newGameStarts(const GameState&) override {}
  void playerPhaseStarts(const Machine&, const GameState&) override {}
  void gameOverBegins(const Machine&, const GameState&) override {}
};

// Start-up: the clock's seconds seed the random numbers, then the title, the
// graphics set-up and the sprites. Returns when the title's start key came.
void startUp(Machine& machine, GameState& state);

// The whole program: start-up, the title, the graphics set-up and the
// sprites once, then game after game. It ends only by unwinding: ProgramEnd
// for an ordinary end, MachineFailure for a failed operation.
[[noreturn]] void runProgram(Machine& machine, GameState& state, RunWatcher& watcher);

}  // namespace varlok
