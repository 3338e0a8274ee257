#pragma once
#include "game/game_state.hpp"
#include "platform/machine.hpp"

namespace varlok {

// The crash: 100 short random low tones.
void noiseBurst(Machine& machine, GameState& state);

// The cannon is destroyed: the sky is cleared of bombs and intruders and a gun
// is taken. With guns left, the cannon slides out, the siren sounds, a new
// cannon slides in to x 151, and it returns true. On the last gun the cannon
// simply vanishes and it returns false: game over follows.
bool loseCannon(Machine& machine, GameState& state);

}  // namespace varlok
