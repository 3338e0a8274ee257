#pragma once
#include "game/game_state.hpp"
#include "platform/machine.hpp"

namespace varlok {

// Bat k's bomb: launched when it has none falling and flies at y 120 or
// above, otherwise moved down (and, for bats 5 to 8, towards the cannon),
// landed or set off on the cannon. Returns false when that lost the last gun.
bool bombStep(Machine& machine, GameState& state, int k);

}  // namespace varlok
