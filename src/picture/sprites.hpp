#pragma once
#include "platform/machine.hpp"
#include "state/game_state.hpp"

namespace varlok {

// Draws each of the seven sprite shapes on the cleared graphics screen,
// captures it into its image and erases it again. Called once a run, after the
// graphics mode and palette are set; leaves the line at y 199 and pen colour 0.
void buildSprites(Machine& machine, GameState& state);

}  // namespace varlok
