#pragma once
#include "state/game_state.hpp"

namespace varlok {

// The values every game starts from: score, bonus threshold, cannon, guns,
// bats and the tunes. Nothing else is reset: the palette count, the wing
// phase, the high score and the images carry over from the game before.
void setNewGameValues(GameState& state);

}  // namespace varlok
