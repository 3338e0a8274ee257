#pragma once
#include "game/game_state.hpp"
#include "platform/machine.hpp"

namespace varlok {

// The raider's and the diver's turn: arrival, move, cannon test and shot test
// of each. Returns false when one of them took the last gun.
bool intruderStep(Machine& machine, GameState& state);

}  // namespace varlok
