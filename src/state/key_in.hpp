#pragma once
// The keyboard poll every wait of the game makes.
#include <optional>
#include <string>
#include <utility>

#include "platform/machine.hpp"
#include "state/game_state.hpp"

namespace varlok {

// The latest key into keyIn; false, leaving keyIn as it was, when the run is
// over instead (the poll limit, an end, a refusal).
inline bool pollKeyIn(Machine& m, GameState& s) {
  std::optional<std::string> key = m.pollKey();
  if (!key) return false;
  s.keyIn = std::move(*key);
  return true;
}

}  // namespace varlok
