#pragma once
#include "platform/machine.hpp"
#include "state/game_state.hpp"

namespace varlok {

// The title block with its credits, the tone sweep that wipes it, the
// instructions, the colour question and the start prompt. Returns on Space;
// X or x there leads to the farewell.
void showTitle(Machine& machine, GameState& state);

}  // namespace varlok
