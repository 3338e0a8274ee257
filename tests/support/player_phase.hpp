#pragma once
// One whole player phase, as a test plays it.
#include "play/frame_loop.hpp"
#include "support/rig.hpp"

namespace varlok::test {

// The phase's key read, through the pause wait when P began one, then the
// command, the cannon and the shot. Returns false where the run ended
// instead (the exit key, the poll limit).
inline bool playerPhase(Rig& rig) {
  Stop read = readPlayerKey(rig.machine, rig.state);
  while (read == Stop::pause) read = pollPause(rig.machine, rig.state);
  return read == Stop::playerPhase && obeyPlayerKey(rig.machine, rig.state);
}

}  // namespace varlok::test
