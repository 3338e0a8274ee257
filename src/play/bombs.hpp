#pragma once
#include "platform/machine.hpp"
#include "play/tick_result.hpp"
#include "state/game_state.hpp"

namespace varlok {

// Bat k's bomb: launched when it has none falling and flies at y 120 or
// above, otherwise moved down (and, for bats 5 to 8, towards the cannon),
// landed or set off on the cannon, which may lose the last gun.
TickResult bombStep(Machine& machine, GameState& state, int k);

}  // namespace varlok
