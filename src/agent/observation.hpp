#pragma once
// What an agent observes of a player phase as numbers: the fields of its
// trace line (game/observed_fields.hpp), as single-precision numbers, in the
// trace's order. The bats and bombs are listed for all eight bats, zeros
// beyond batCount, so that every observation has the same shape; lastKey is
// its character's code, 0 for none; shot, raider and diver start with their
// presence flag as in the trace.
//
// Every field is exact as a float: the game's numbers are 16-bit integers or
// singles, and its random state has 24 bits. Only the counts of the run
// (phase and poll) lose their last digits beyond 2**24.
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "platform/machine.hpp"
#include "state/game_state.hpp"

namespace varlok {

// Which fields an observation holds.
enum class StateFields : unsigned char {
  // What the player sees and plays: without the bookkeeping of the run
  // (game, phase, poll, rng and lastKey), which a learner would otherwise
  // take for a clock or a memory of its own keys.
  play,
  all,  // every field of the trace line
};

// The values a number of a field keeps, in every player phase of any game.
struct Range {
  float low = 0;
  float high = 0;
};

struct ObservationField {
  std::string_view name;  // as the trace names it
  std::size_t offset = 0;
  std::size_t count = 1;      // more than one for the lists
  std::vector<Range> ranges;  // one a number of the field
};

// The places of an observation, field by field.
const std::vector<ObservationField>& observationFields(StateFields fields);
std::size_t observationSize(StateFields fields);

inline constexpr std::size_t allFieldsSize = 86;

// The numbers of the player phase the program stands at; `out` holds
// observationSize(fields).
void observe(const Machine& machine, const GameState& state, StateFields fields, std::span<float> out);

}  // namespace varlok
