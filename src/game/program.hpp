#pragma once
#include "game/game_state.hpp"
#include "platform/machine.hpp"
#include "play/frame_loop.hpp"

namespace varlok {

// Told where a run stands (the trace listens here).
class RunWatcher : public PlayWatcher {
 public:
  virtual void newGameStarts(const GameState& state) = 0;
  virtual void gameOverBegins(const GameState& state) = 0;
};

// The new-game values, then the playfield.
void startNewGame(Machine& machine, GameState& state);

// The whole program: start-up, the title, the graphics set-up and the
// sprites once, then game after game. It ends only by unwinding: ProgramEnd
// for an ordinary end, MachineFailure for a failed operation.
[[noreturn]] void runProgram(Machine& machine, GameState& state, RunWatcher& watcher);

}  // namespace varlok
