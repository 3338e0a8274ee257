// The playfield of a new game: set-up, scene, status line, bats and cannon.
#include <gtest/gtest.h>

#include <cmath>

#include "picture/playfield.hpp"
#include "support/rig.hpp"

namespace varlok {
namespace {

GameState afterNewGame(test::Rig& rig, std::uint32_t randomState) {
  rig.startGame(randomState);
  return rig.state;
}

TEST(Playfield, SetsUpTheSwarmAndTheGuns) {
  test::Rig rig;
  const GameState s = afterNewGame(rig, 7685);
  EXPECT_EQ(s.batCount, 3);
  EXPECT_EQ(s.guns, 5);
  EXPECT_EQ(s.waveTimer, 1);
  EXPECT_EQ(s.batTurn, 0);
  EXPECT_EQ(s.tickCount, 0.0f);
  EXPECT_EQ(s.lastKey, ".");
  for (int k = 1; k <= 3; ++k) {
    EXPECT_GE(s.batX[k], 50);
    EXPECT_LE(s.batX[k], 250);
    EXPECT_GE(s.batY[k], 30);
    EXPECT_LE(s.batY[k], 60);
    EXPECT_EQ(s.batDX[k], 3);
    EXPECT_EQ(s.batDY[k], 2);
  }
  // 40 stars of three draws, 84 ridge points of two, three bats of two.
  EXPECT_EQ(s.random.state, test::stateAfterDraws(RandomState{7685}, 40 * 3 + 84 * 2 + 3 * 2));
}

TEST(Playfield, StatusLineAndNoticeLine) {
  test::Rig rig;
  rig.state.highScore = 19430;
  afterNewGame(rig, 7685);
  EXPECT_EQ(test::textAt(rig.screen(), 1, 1, 9), "SCORE  0 ");
  EXPECT_EQ(test::textAt(rig.screen(), 1, 16, 8), "GUNS  4 ");
  EXPECT_EQ(test::textAt(rig.screen(), 1, 27, 12), "HIGH  19430 ");
  EXPECT_EQ(test::textAt(rig.screen(), 25, 4, 34), noticeLine);
}

TEST(Playfield, CannonStandsAboveTheGroundAndBatsShowTheirWaitingImage) {
  test::Rig rig;
  const GameState s = afterNewGame(rig, 7685);
  for (int x = 1; x <= 319; ++x) EXPECT_EQ(rig.screen().pixel(x, 190), 1) << x;
  // Take the objects away again: cannon rows 180-188 and the bats' places
  // are the scene behind them, which has nothing of theirs left.
  const test::Pixels scene = test::sceneBehindObjects(rig.screen(), s);
  test::Pixels withCannon = scene;
  test::xorImage(withCannon, 150, 180, s.imgCannon);
  for (int y = 180; y <= 188; ++y)
    for (int x = 150; x <= 155; ++x) {
      const auto i = static_cast<std::size_t>(y * Screen::width + x);
      EXPECT_EQ(rig.screen().pixel(x, y), withCannon[i]);
    }
}

// A random state whose first three draws put the first star at (10, 11) in
// colour 1, found once by trying every 24-bit state from 0 up (this is the
// first): the fill then starts on its own border colour and the sky above the
// ridge stays black.
constexpr std::uint32_t firstStarOnTheFillStart = 538644;

// The first star as the playfield draws it: colour, y and x from three draws.
bool firstStarAt10And11InColour1(std::uint32_t state) {
  RandomState r{state};
  const float r1 = r.next();
  const float r2 = r.next();
  const float r3 = r.next();
  return 3.0f * r1 + 1.0f < 1.5f && std::round(180.0f * r2 + 10.0f) == 11.0f && std::round(300.0f * r3 + 1.0f) == 10.0f;
}

TEST(Playfield, SkyAboveTheRidgeIsFilledAndSwallowsItsStars) {
  test::Rig rig;
  afterNewGame(rig, 7685);
  // The row just under the frame's top line runs from side to side above the ridge.
  for (int x = 2; x <= 318; ++x) EXPECT_EQ(rig.screen().pixel(x, 11), 1) << x;
}

TEST(Playfield, AStarOnTheFillStartLeavesTheSkyBlack) {
  ASSERT_TRUE(firstStarAt10And11InColour1(firstStarOnTheFillStart));
  test::Rig rig;
  afterNewGame(rig, firstStarOnTheFillStart);
  EXPECT_EQ(rig.screen().pixel(10, 11), 1);
  int lit = 0;
  for (int x = 2; x <= 318; ++x) lit += rig.screen().pixel(x, 11) != 0;
  EXPECT_LT(lit, 10);
}

}  // namespace
}  // namespace varlok
