#pragma once
#include "platform/machine.hpp"
#include "state/game_state.hpp"

namespace varlok {

// The title block with its credits, the tone sweep that wipes it, the
// instructions and the colour question.
void showTitle(Machine& machine, GameState& state);

// One poll of the colour question: true once Y or N answered it (monochrome
// is set and the start prompt shows).
bool answerColour(Machine& machine, GameState& state);

// One poll of the start prompt: Space starts; X or x leads to the farewell.
enum class StartAnswer : unsigned char { none, start };
StartAnswer answerStart(Machine& machine, GameState& state);

}  // namespace varlok
