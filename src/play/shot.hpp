#pragma once
// What the bats, the raider and the diver share about being shot.
#include <cstdlib>

#include "platform/machine.hpp"
#include "state/game_state.hpp"

namespace varlok {

// A target at (x, y) is hit by a shot in flight whose x lies over the target's
// 11-pixel width and whose y is within 20 pixels of the target's.
inline bool shotHits(const GameState& s, int x, int y) {
  return s.shotActive != 0.0f && std::abs(s.shotY - y) <= 20 && x <= s.shotX && s.shotX <= x + 10;
}

// The shot is used up: erased and out of flight.
void removeShot(Machine& machine, GameState& state);

}  // namespace varlok
