#pragma once
#include "platform/machine.hpp"
#include "play/tick_result.hpp"
#include "state/game_state.hpp"

namespace varlok {

// The raider's and the diver's turn: arrival, move, cannon test and shot test
// of each. Either may lose the last gun; otherwise the player phase is next.
TickResult intruderStep(Machine& machine, GameState& state);

}  // namespace varlok
