// The game's keys as a player meets them: which of the machine's keys move
// the cannon, and how --help lists a row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/game_keys.hpp"

namespace varlok {
namespace {

TEST(GameKeys, TheKeysThatMoveTheCannon) {
  struct Case {
    std::string key;
    bool moves;
  };
  const std::vector<Case> cases{
      {std::string("\0R", 2), true},
      {std::string("\0S", 2), true},
      {"R", true},
      {"S", true},
      {"0", true},
      {".", true},
      {"r", false},
      {"s", false},
      {" ", false},
      {"P", false},
      {std::string("\0K", 2), false},
      {std::string("\0M", 2), false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(movesCannon(c.key), c.moves) << nameOfKey(c.key);
}

TEST(GameKeys, ARowListsTheGamesKeysAndThenTheBoundOnes) {
  EXPECT_EQ(keysOf(gameKeys[0]), "Del, S, . or Right");
  EXPECT_EQ(keysOf(gameKeys[2]), "Space");
  EXPECT_EQ(namesIn(" Ins,R\t,, 0 "), (std::vector<std::string_view>{"Ins", "R", "0"}));
  EXPECT_EQ(namesIn(" , "), std::vector<std::string_view>{});
}

}  // namespace
}  // namespace varlok
