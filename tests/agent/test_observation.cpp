// The state observation: its fields with and without the run's bookkeeping,
// and the ranges it documents, which every player phase of long games keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "agent/environment.hpp"
#include "agent/observation.hpp"
#include "bot.hpp"

namespace varlok {
namespace {

std::vector<std::string> namesOf(StateFields fields) {
  std::vector<std::string> names;
  for (const ObservationField& field : observationFields(fields)) names.emplace_back(field.name);
  return names;
}

TEST(Observation, PlayLeavesOutTheRunsBookkeeping) {
  std::vector<std::string> all = namesOf(StateFields::all);
  EXPECT_EQ(all.size(), 24u);
  EXPECT_EQ(observationSize(StateFields::all), allFieldsSize);
  std::erase_if(all, [](const std::string& name) {
    return name == "game" || name == "phase" || name == "poll" || name == "rng" || name == "lastKey";
  });
  EXPECT_EQ(namesOf(StateFields::play), all);
  EXPECT_EQ(observationSize(StateFields::play), allFieldsSize - 5);
  std::size_t offset = 0;
  for (const ObservationField& field : observationFields(StateFields::play)) {
    EXPECT_EQ(field.offset, offset) << field.name;
    EXPECT_EQ(field.ranges.size(), field.count) << field.name;
    offset += field.count;
  }
}

// A bot with a random key now and then, over long games played on through
// game over, in colour and without: every number of every player phase stays
// in its field's range, through eight bats, the intruders and high scores.
TEST(Observation, EveryPhaseOfLongGamesKeepsTheRanges) {
  for (const bool colour : {true, false}) {
    Environment environment(
        {.seconds = colour ? 5 : 50, .colour = colour, .playsOn = true, .observation = {.fields = StateFields::all}});
    environment.reset(0);
    std::mt19937 random(colour ? 1 : 2);
    std::vector<float> numbers(allFieldsSize);
    int games = 0;
    float best = 0;
    std::int64_t checked = 0;
    for (; checked < 150000 && !environment.ended(); ++checked) {
      const GameState& state = environment.episode().state();
      best = std::max(best, state.score);
      const Action action = random() % 6 ? test::botAction(state) : static_cast<Action>(random() % actionCount);
      games += environment.step(action).gameOver;
      environment.observe(numbers);
      for (const ObservationField& field : observationFields(StateFields::all)) {
        for (std::size_t k = 0; k < field.count; ++k) {
          const float value = numbers[field.offset + k];
          const Range range = field.ranges[k];
          ASSERT_TRUE(value >= range.low && value <= range.high)
              << field.name << "[" << k << "] = " << value << " at phase " << environment.episode().phase();
        }
      }
    }
    EXPECT_GT(games, 1);
    EXPECT_GT(best, 60000);
  }
}

}  // namespace
}  // namespace varlok
