#pragma once
#include "platform/machine.hpp"
#include "play/tick_result.hpp"
#include "state/game_state.hpp"

namespace varlok {

// Puts bat k at its starting point (50, 30) with new random steps; draws nothing.
void startBat(Machine& machine, GameState& state, int k);

// One more bat at (50, 30), and the next palette.
void addWave(Machine& machine, GameState& state);

// Serves the next bat in turn: moves it, runs its bomb step and tests the shot
// against it. A hit hands back to the player phase.
TickResult batStep(Machine& machine, GameState& state);

}  // namespace varlok
