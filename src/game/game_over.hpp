#pragma once
#include "platform/machine.hpp"
#include "state/game_state.hpp"

namespace varlok {

// Over the frozen playfield, in this order:
// the latch cleared and the keys of play thrown away; a score that reaches
// the high score (equal counts) is congratulated, with its tones, and
// becomes the high score. Returns whether it did: the file is written next.
bool beginGameOver(Machine& machine, GameState& state);
// The messages: game over, and the keys that answer it.
void showGameOver(Machine& machine);
// One poll of the key wait: true on Enter, with the score at 0 (a new game
// follows); X or x leads to the farewell.
bool answerGameOver(Machine& machine, GameState& state);

}  // namespace varlok
