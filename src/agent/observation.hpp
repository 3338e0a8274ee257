#pragma once
// What an agent observes of a player phase: the fields of its trace line
// (game/observed_fields.hpp), as numbers, in the trace's order. The bats and
// bombs are listed for all eight bats, zeros beyond batCount, so that every
// observation has the same shape; lastKey is its character's code, 0 for
// none; shot, raider and diver start with their presence flag as in the trace.
#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "platform/machine.hpp"
#include "state/game_state.hpp"

namespace varlok {

struct ObservationField {
  std::string_view name;  // as the trace names it
  std::size_t offset = 0;
  std::size_t count = 1;  // more than one for the lists
};

// The places of an observation, field by field.
const std::vector<ObservationField>& observationFields();

inline constexpr std::size_t observationSize = 86;

using Observation = std::array<double, observationSize>;

// The numbers of the player phase the program stands at.
void observe(const Machine& machine, const GameState& state, std::span<double, observationSize> out);

}  // namespace varlok
