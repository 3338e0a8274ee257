#pragma once
#include "game/game_state.hpp"
#include "platform/machine.hpp"

namespace varlok {

enum class BatStepResult { missed, hit, lastGunLost };

// Puts bat k at its starting point (50, 30) with new random steps; draws nothing.
void startBat(Machine& machine, GameState& state, int k);

// One more bat at (50, 30), and the next palette.
void addWave(Machine& machine, GameState& state);

// Serves the next bat in turn: moves it, runs its bomb step and tests the shot
// against it.
BatStepResult batStep(Machine& machine, GameState& state);

}  // namespace varlok
