#pragma once
#include "platform/machine.hpp"
#include "play/tick_result.hpp"
#include "state/game_state.hpp"

namespace varlok {

// The crash: 100 short random low tones.
void noiseBurst(Machine& machine, GameState& state);

// The cannon is destroyed: the sky is cleared of bombs and intruders and a gun
// is taken. With guns left, the cannon slides out, the siren sounds, a new
// cannon slides in to x 151, and the tick goes on (nextTick). On the last gun
// the cannon simply vanishes: lastGunLost, and game over follows.
TickResult loseCannon(Machine& machine, GameState& state);

}  // namespace varlok
