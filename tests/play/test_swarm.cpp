// The bat swarm: turns, bounces, wing images, the shot test and a hit.
#include <gtest/gtest.h>

#include <tuple>

#include "play/shot.hpp"
#include "play/swarm.hpp"
#include "support/rig.hpp"

namespace varlok {
namespace {

using Swarm = test::NewGameTest;

// The box runs from the target's x to x + 10 and from 20 above its y to 20 below, edges included:
// for (100, 80), x 100 to 110 and y 60 to 100.
TEST(ShotTest, BoxEdges) {
  GameState s;
  s.shotActive = 1.0f;
  struct Case {
    int shotX, shotY;
    bool hit;
  };
  for (const Case c : {Case{100, 80, true}, Case{110, 80, true}, Case{99, 80, false}, Case{111, 80, false},
                       Case{105, 60, true}, Case{105, 100, true}, Case{105, 59, false}, Case{105, 101, false}}) {
    s.shotX = static_cast<std::int16_t>(c.shotX);
    s.shotY = static_cast<std::int16_t>(c.shotY);
    EXPECT_EQ(shotHits(s, 100, 80), c.hit) << c.shotX << ',' << c.shotY;
  }
  // Well inside the box, but a shot that is not in flight never hits.
  s.shotActive = 0.0f;
  s.shotX = 105;
  s.shotY = 80;
  EXPECT_FALSE(shotHits(s, 100, 80));
}

// The bat is drawn at 275 + 13 = 288, past the edge, and only then is its step reversed for the
// next turn. Back at 275 it is clear of the edge and keeps -13.
TEST_F(Swarm, BounceTurnsTheBatOnlyAfterItIsDrawn) {
  rig.placeBat(1, 275, 60, 13, 2);
  std::ignore = batStep(m, s);
  EXPECT_EQ(s.batX[1], 288);
  EXPECT_EQ(s.batDX[1], -13);
  s.batTurn = 3;  // bat 1 again
  std::ignore = batStep(m, s);
  EXPECT_EQ(s.batX[1], 275);
  EXPECT_EQ(s.batDX[1], -13);
}

// The test uses the place after the move: 16 - 5 = 11 turns the bat, 21 - 5 = 16 does not.
// Likewise 30 - 3 = 27 turns it and 32 - 3 = 29 does not.
TEST_F(Swarm, BounceLooksAtThePositionOnly) {
  struct Case {
    std::int16_t x, y, dx, dy;
    std::int16_t dxAfter, dyAfter;
  };
  for (const Case c : {Case{200, 60, 5, 2, 5, 2}, Case{16, 60, -5, 2, 5, 2}, Case{21, 60, -5, 2, -5, 2},
                       Case{200, 30, 5, -3, 5, 3}, Case{200, 32, 5, -3, 5, -3}, Case{200, 149, 5, 2, 5, -2}}) {
    rig.placeBat(1, c.x, c.y, c.dx, c.dy);
    // The turn advances before a bat is served, so 0 makes bat 1 next.
    s.batTurn = 0;
    std::ignore = batStep(m, s);
    EXPECT_EQ(s.batDX[1], c.dxAfter) << c.x << ',' << c.y;
    EXPECT_EQ(s.batDY[1], c.dyAfter) << c.x << ',' << c.y;
  }
}

// The phase changes when the turn comes back to bat 1, so all bats of a sweep share one wing
// image.
TEST_F(Swarm, WingPhaseFlipsAtEachSweep) {
  std::vector<int> phases;
  for (int i = 0; i < 7; ++i) {
    std::ignore = batStep(m, s);
    phases.push_back(s.wingPhase);
  }
  EXPECT_EQ(phases, (std::vector<int>{0, 0, 0, 1, 1, 1, 0}));
}

// The bat moves before the test, so the score is 10 * (78 + 2) = 800. It restarts at (50, 30) with
// newly drawn steps.
TEST_F(Swarm, AHitScoresTenTimesYAndSendsTheBatHome) {
  rig.placeBat(1, 100, 78, 3, 2);
  rig.placeShot(105, 90);
  EXPECT_EQ(batStep(m, s), TickResult::toPlayerPhase);
  EXPECT_EQ(s.score, 800.0f);
  EXPECT_EQ(s.shotActive, 0.0f);
  EXPECT_EQ(s.shotX, 0);
  EXPECT_EQ(s.shotY, 0);
  EXPECT_EQ(s.batX[1], 50);
  EXPECT_EQ(s.batY[1], 30);
  EXPECT_GE(s.batDX[1], 5);
  EXPECT_LE(s.batDX[1], 8);
  EXPECT_GE(s.batDY[1], 2);
  EXPECT_LE(s.batDY[1], 3);
  EXPECT_EQ(test::textAt(rig.screen(), 1, 1, 10), "SCORE  800");
}

// Bombs have a state of their own: sending the bat home does not clear the one it dropped.
TEST_F(Swarm, AHitLeavesTheBatsBombFalling) {
  rig.placeBat(1, 100, 78, 3, 2);
  std::ignore = batStep(m, s);  // launches a bomb
  ASSERT_EQ(s.bombActive[1], 1);
  s.batTurn = 3;
  rig.placeShot(106, 82);
  EXPECT_EQ(batStep(m, s), TickResult::toPlayerPhase);
  EXPECT_EQ(s.bombActive[1], 1);
}

// The upper bounds use whole-number division: three bats give 5 to 8 across and 2 to 3 down, eight
// give 5 to 13 and 2 to 6. Many draws make a rare value outside them likely to show.
TEST_F(Swarm, StartBatStepsFollowTheBatCount) {
  for (std::int16_t count : {std::int16_t{3}, std::int16_t{8}}) {
    s.batCount = count;
    for (int i = 0; i < 2000; ++i) {
      startBat(m, s, 4);
      EXPECT_GE(s.batDX[4], 5);
      EXPECT_LE(s.batDX[4], count + 5);
      EXPECT_GE(s.batDY[4], 2);
      EXPECT_LE(s.batDY[4], 2 + count / 2);
    }
  }
}

// The end of a sweep follows the current batCount, so a bat added after turn 1 gets turn 4 and has
// moved exactly once.
TEST_F(Swarm, NewBatOfAWaveIsServedLastInTheSameSweep) {
  std::ignore = batStep(m, s);
  addWave(m, s);
  EXPECT_EQ(s.batCount, 4);
  EXPECT_EQ(s.batX[4], 50);
  for (int turn = 2; turn <= 4; ++turn) {
    std::ignore = batStep(m, s);
    EXPECT_EQ(s.batTurn, turn);
  }
  EXPECT_EQ(s.batX[4], 50 + s.batDX[4]);
}

}  // namespace
}  // namespace varlok
