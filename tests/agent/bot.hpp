#pragma once
// A bot that plays long games, so that tests see the later waves, the
// intruders and high scores: it stands under the lowest bat and fires, and
// steps aside from a bomb about to land on it.
#include <cstdlib>

#include "agent/episode.hpp"

namespace varlok::test {

inline Action botAction(const GameState& s) {
  const int barrel = s.cannonX + 3;  // the shot leaves from the cannon's fourth column
  for (std::size_t k = 1; k <= static_cast<std::size_t>(s.batCount); ++k) {
    if (s.bombActive[k] && s.bombY[k] > 150 && std::abs(s.bombX[k] - barrel) < 24) {
      return s.bombX[k] > barrel ? Action::moveLeft : Action::moveRight;
    }
  }
  std::size_t lowest = 1;
  for (std::size_t k = 2; k <= static_cast<std::size_t>(s.batCount); ++k) {
    if (s.batY[k] > s.batY[lowest]) lowest = k;
  }
  const int aim = s.batX[lowest] + 5 + 3 * s.batDX[lowest];
  if (s.shotActive != 1.0f && std::abs(barrel - aim) <= 10) return Action::fire;
  return barrel < aim ? Action::moveRight : Action::moveLeft;
}

}  // namespace varlok::test
