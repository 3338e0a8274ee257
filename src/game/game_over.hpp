#pragma once
#include "platform/machine.hpp"
#include "state/game_state.hpp"

namespace varlok {

// Over the frozen playfield: the high-score check (equal counts) with its
// congratulation, tones and file write, the messages, and the key wait.
// Returns on Enter with the score at 0; X or x leads to the farewell.
void gameOver(Machine& machine, GameState& state);

// Its two halves: everything up to the key wait, which polls no key; then
// the key wait.
void announceGameOver(Machine& machine, GameState& state);
void awaitNewGame(Machine& machine, GameState& state);

}  // namespace varlok
