#pragma once
// What an agent observes of a player phase: the fields of its trace line, as
// numbers, in the trace's order (docs/trace.md). The bats and bombs are listed
// for all eight bats, zeros beyond batCount, so that every observation has the
// same shape; lastKey is its character's code, 0 for none; shot, raider and
// diver start with their presence flag as in the trace.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/machine.hpp"
#include "state/game_state.hpp"

namespace varlok {

struct ObservationField {
  std::string_view name;  // as the trace names it
  std::size_t offset = 0;
  std::size_t count = 1;  // more than one for the lists
};

inline constexpr std::array<ObservationField, 24> observationFields = [] {
  constexpr int bats = 8;
  std::array<ObservationField, 24> fields{{
      {"game"},       {"phase"},         {"poll"},     {"rng"},         {"score"},        {"nextBonus"},
      {"guns"},       {"highScore"},     {"cannonX"},  {"cannonDX"},    {"lastKey"},      {"shot", 0, 3},
      {"batCount"},   {"batTurn"},       {"tickCount"}, {"waveTimer"},  {"paletteNo"},    {"wingPhase"},
      {"bats", 0, bats * 4}, {"bombs", 0, bats * 3}, {"bombDY"}, {"bombDrift"}, {"raider", 0, 4}, {"diver", 0, 4},
  }};
  std::size_t offset = 0;
  for (ObservationField& field : fields) {
    field.offset = offset;
    offset += field.count;
  }
  return fields;
}();

inline constexpr std::size_t observationSize = observationFields.back().offset + observationFields.back().count;
static_assert(observationSize == 86);

using Observation = std::array<double, observationSize>;

// The numbers of the player phase that `phase` of `game` starts with.
void observe(int game, std::int64_t phase, const Machine& machine, const GameState& state,
             std::span<double, observationSize> out);

}  // namespace varlok
