// Bombs, the raider and the diver: launch, fall, drift, arrival, and what
// reaches the cannon.
#include <gtest/gtest.h>

#include <tuple>

#include "play/bombs.hpp"
#include "play/intruders.hpp"
#include "support/rig.hpp"

namespace varlok {
namespace {

using Danger = test::NewGameTest;

// The launch height is inclusive: a bat at y 120 or higher on the screen may drop, and the bomb
// starts 15 below it, 120 + 15 = 135. Bat and bomb share one index, so bat 2's refusal is checked
// beside bat 1's bomb.
TEST_F(Danger, ABatAt120DropsABombFrom135AndOneAt121None) {
  s.batY[1] = 120;
  s.batX[1] = 77;
  std::ignore = bombStep(m, s, 1);
  EXPECT_EQ(s.bombActive[1], 1);
  EXPECT_EQ(s.bombX[1], 77);
  EXPECT_EQ(s.bombY[1], 135 + s.bombDY);  // launched and fallen in the same step
  EXPECT_GE(s.bombDY, 3);
  EXPECT_LE(s.bombDY, 4);
  EXPECT_EQ(s.bombDrift, 2);

  s.batY[2] = 121;
  // A bat that is too low must not touch the random generator. A stray draw would shift every
  // later random value of the run.
  const std::uint32_t before = s.random.state;
  const GameTime start = m.now();
  std::ignore = bombStep(m, s, 2);
  EXPECT_EQ(s.bombActive[2], 0);
  EXPECT_EQ(s.random.state, before);
  EXPECT_GE(m.now() - start, 100 * 29);  // delay(100) in place of the bomb
}

// The drift set at launch is 2 + (k - 1) / 2 in whole numbers, so it grows by one every second
// bat: bat 1 gives 2, bat 8 gives 2 + 3 = 5. There is one bombDrift for the whole state, and each
// launch overwrites it.
TEST_F(Danger, DriftPerLaunchingBat) {
  for (int k = 1; k <= 8; ++k) {
    s.bombActive[k] = 0;
    s.batY[k] = 50;
    s.batX[k] = 150;
    s.batCount = 8;
    std::ignore = bombStep(m, s, k);
    EXPECT_EQ(s.bombDrift, std::vector<int>({2, 2, 3, 3, 4, 4, 5, 5})[static_cast<std::size_t>(k - 1)]) << k;
  }
}

// The drift is a full step towards the cannon, not cut to the distance left. With the cannon at
// 150, a bomb at 148 goes to 152 and then back to 148.
TEST_F(Danger, DriftingBombOvershootsAndSwingsBack) {
  s.batCount = 5;
  s.batY[5] = 150;  // too low to launch again
  rig.dropBomb(5, 148, 100);
  s.bombDrift = 4;
  s.bombDY = 3;
  std::ignore = bombStep(m, s, 5);
  EXPECT_EQ(s.bombX[5], 152);
  std::ignore = bombStep(m, s, 5);
  EXPECT_EQ(s.bombX[5], 148);
  rig.moveCannonTo(148);
  std::ignore = bombStep(m, s, 5);
  EXPECT_EQ(s.bombX[5], 148);  // straight above the cannon: no drift
}

TEST_F(Danger, NoDriftForTheFirstFourBats) {
  for (int k = 1; k <= 4; ++k) {
    s.batY[k] = 150;
    rig.dropBomb(k, 100, 100);
    // A drift of 5 towards the cannon at 150 would show as x 105, so an unchanged 100 proves that
    // these bats' bombs ignore the value.
    s.bombDrift = 5;
    std::ignore = bombStep(m, s, k);
    EXPECT_EQ(s.bombX[k], 100) << k;
  }
}

// The offset is the bomb's x minus the cannon's, and -2 to 6 hits, both ends included. The bomb
// falls before it is tested: 177 + 4 = 181.
TEST_F(Danger, CannonTestEdges) {
  struct Case {
    int offset;
    bool hit;
  };
  for (const Case c : {Case{-2, true}, Case{6, true}, Case{0, true}, Case{-3, false}, Case{7, false}}) {
    // Each case needs its own game, because a hit takes a gun and puts the cannon at 151.
    test::Rig r;
    r.startGame();
    GameState& t = r.state;
    t.batY[1] = 150;
    r.dropBomb(1, t.cannonX + c.offset, 177);
    t.bombDY = 4;
    t.batTurn = 1;
    std::ignore = bombStep(r.machine, t, 1);
    EXPECT_EQ(t.guns, c.hit ? 4 : 5) << c.offset;
    EXPECT_EQ(t.bombActive[1], c.hit ? 0 : 1) << c.offset;
    if (c.hit) {
      EXPECT_EQ(t.cannonX, 151);
    }
  }
}

// A miss does not use up the bomb. At offset 9 it passes 182 and stays active; the cannon's move
// by 5 makes the offset 4, and the next step hits at 186, though that height is already past the
// landing line.
TEST_F(Danger, ABombBesideTheCannonFallsOnAndIsTestedAgain) {
  s.batY[1] = 150;
  s.batTurn = 1;
  rig.dropBomb(1, s.cannonX + 9, 178);
  s.bombDY = 4;
  std::ignore = bombStep(m, s, 1);
  EXPECT_EQ(s.bombY[1], 182);
  EXPECT_EQ(s.bombActive[1], 1);
  rig.moveCannonTo(s.cannonX + 5);  // the cannon moves under it
  std::ignore = bombStep(m, s, 1);
  EXPECT_EQ(s.guns, 4);
}

// Here 183 + 3 = 186 is past the line, so the bomb ends far from the cannon at no cost. Its y
// keeps the landing height and is not reset.
TEST_F(Danger, ABombLandsPast185) {
  s.batY[1] = 150;
  rig.dropBomb(1, 30, 183);
  s.bombDY = 3;
  std::ignore = bombStep(m, s, 1);
  EXPECT_EQ(s.bombActive[1], 0);
  EXPECT_EQ(s.bombY[1], 186);
  EXPECT_EQ(s.guns, 5);
}

// The step is batCount + 10. From x 1, steps of 13 reach 1 + 23 * 13 = 300 and steps of 18 reach 1
// + 16 * 18 = 289; the next places, 313 and 307, are too far right, so the raider starts again at
// 1.
TEST_F(Danger, RaiderSweepsRightAndDescendsARowASweep) {
  // The step grows with the swarm, and with it the places along a row.
  struct Case {
    std::int16_t batCount;
    int step;
    int rightmost;
  };
  for (const Case c : {Case{3, 13, 300}, Case{8, 18, 289}}) {
    test::Rig r;
    r.startGame();
    r.state.batCount = c.batCount;
    r.state.score = 30000.0f;  // arrives at once
    r.parkDiver();
    std::ignore = intruderStep(r.machine, r.state);
    EXPECT_EQ(r.state.raiderStep, c.step);
    EXPECT_EQ(r.state.raiderX, 1 + c.step);
    EXPECT_EQ(r.state.raiderY, 20);
    int rightmost = 0;
    // With step 13 a sweep takes 24 calls and the ground row is 16 rows below the first, about 384
    // calls, so 400 are enough to get there.
    for (int i = 0; i < 400; ++i) {
      const int y = r.state.raiderY;
      std::ignore = intruderStep(r.machine, r.state);
      // Being back at x 1 marks a new row, 10 lower, until the ground row at 180, where the raider
      // stays.
      if (r.state.raiderX == 1) {
        EXPECT_EQ(r.state.raiderY, std::min(y + 10, 180));
      } else {
        rightmost = std::max(rightmost, static_cast<int>(r.state.raiderX));
        EXPECT_EQ((r.state.raiderX - 1) % c.step, 0);
      }
      if (r.state.raiderActive == 0) break;
    }
    EXPECT_EQ(rightmost, c.rightmost) << c.batCount;
    EXPECT_LE(r.state.raiderY, 180);
  }
}

TEST_F(Danger, RaiderHitsOnlyOnTheGroundRowAndNeverACannonAt310) {
  rig.moveCannonTo(310);
  rig.parkDiver();
  s.score = 30000.0f;
  // More calls than the descent needs, so the raider also sweeps the ground row several times
  // before the guns are counted.
  for (int i = 0; i < 500; ++i) std::ignore = intruderStep(m, s);
  EXPECT_EQ(s.raiderActive, 1);
  EXPECT_EQ(s.raiderY, 180);
  EXPECT_EQ(s.guns, 5);

  rig.moveCannonTo(150);
  s.raiderY = 170;  // one row up: it passes over the cannon
  // A sweep is at most 24 calls, so the row changes before the limit of 30. The limit only keeps a
  // raider that never descends from hanging the test.
  for (int i = 0; i < 30 && s.raiderY == 170; ++i) {
    std::ignore = intruderStep(m, s);
    EXPECT_EQ(s.guns, 5);
  }
}

// The diver falls by dy until it reaches the ground, and may overshoot. From 20, steps of 17 are
// still falling at 173 and end at 190 on the tenth move; steps of 10 end at exactly 180.
TEST_F(Danger, DiverFallLengths) {
  struct Case {
    std::int16_t dy;
    int moves;
    int lastY;
  };
  for (const Case c : {Case{10, 16, 180}, Case{17, 10, 190}, Case{18, 9, 182}}) {
    rig.placeDiver(40, 20, c.dy);  // away from the cannon
    s.batCount = 0;                // no arrivals by chance
    int moves = 0;
    int lastY = 0;
    while (s.diverActive == 1) {
      std::ignore = intruderStep(m, s);
      ASSERT_LT(moves, 30);
      ++moves;
      lastY = s.diverY;
    }
    EXPECT_EQ(moves, c.moves) << c.dy;
    EXPECT_EQ(lastY, c.lastY) << c.dy;
  }
  EXPECT_EQ(s.guns, 5);
}

// Both thresholds are inclusive. The scores shown here go up in tens, so 29990 is the last one
// short of the raider. The diver appears at the cannon's own x.
TEST_F(Danger, ArrivalAtExactly30000And60000) {
  s.score = 29990.0f;
  s.batCount = 0;  // no chance arrivals
  std::ignore = intruderStep(m, s);
  EXPECT_EQ(s.raiderActive, 0);
  s.score = 30000.0f;
  std::ignore = intruderStep(m, s);
  EXPECT_EQ(s.raiderActive, 1);
  EXPECT_EQ(s.diverActive, 0);
  s.score = 60000.0f;
  std::ignore = intruderStep(m, s);
  EXPECT_EQ(s.diverActive, 1);
  EXPECT_EQ(s.diverX, s.cannonX);
  EXPECT_EQ(s.diverDY, 10);
}

// The two draws are made whether or not anybody arrives, even with the raider already present.
// Skipping one would change every random value after it.
TEST_F(Danger, DrawsTwoRandomNumbersAStepAndAThirdWhenTheDiverComes) {
  s.batCount = 0;
  RandomState before = s.random;
  std::ignore = intruderStep(m, s);
  EXPECT_EQ(s.random.state, test::stateAfterDraws(before, 2));
  s.score = 60000.0f;
  rig.placeRaider(1, 20, 10);  // already there: only the diver arrives
  before = s.random;
  std::ignore = intruderStep(m, s);
  EXPECT_EQ(s.random.state, test::stateAfterDraws(before, 3));
}

// Both intruders move to (100, 60) in this step, within reach of the one shot. The raider is
// tested first and clears the shot, so the diver survives.
TEST_F(Danger, AShotUsedOnTheRaiderCannotHitTheDiver) {
  rig.placeRaider(100 - 13, 60, 13);
  rig.placeDiver(100, 60 - 10, 10);
  rig.placeShot(104, 65);
  std::ignore = intruderStep(m, s);
  EXPECT_EQ(s.score, 5000.0f);
  EXPECT_EQ(s.raiderActive, 0);
  EXPECT_EQ(s.diverActive, 1);
  EXPECT_EQ(s.shotActive, 0.0f);
  EXPECT_EQ(test::textAt(rig.screen(), 1, 7, 6), " 5000 ");
}

TEST_F(Danger, ADiverIsWorth3000) {
  rig.placeDiver(100, 50, 10);
  rig.placeShot(104, 70);
  s.batCount = 0;
  std::ignore = intruderStep(m, s);
  EXPECT_EQ(s.score, 3000.0f);
  EXPECT_EQ(s.diverActive, 0);
}

// Losing a gun clears both intruders, whichever of them caused it.
TEST_F(Danger, ALossByTheRaiderRemovesTheDiverAndTheOtherWayRound) {
  // The raider reaches the cannon on the ground row while the diver falls.
  rig.placeRaider(s.cannonX - 13, 180, 13);
  rig.placeDiver(40, 60, 10);
  s.batTurn = 1;
  s.batCount = 0;
  std::ignore = intruderStep(m, s);
  EXPECT_EQ(s.guns, 4);
  EXPECT_EQ(s.raiderActive, 0);
  EXPECT_EQ(s.diverActive, 0);

  // The diver lands on the cannon while the raider sweeps.
  rig.placeRaider(1, 40, 13);
  // The cannon's x is read afresh, since the loss above moved the cannon. The diver lands on it at
  // 170 + 10 = 180.
  rig.placeDiver(s.cannonX, 170, 10);
  std::ignore = intruderStep(m, s);
  EXPECT_EQ(s.guns, 3);
  EXPECT_EQ(s.raiderActive, 0);
  EXPECT_EQ(s.diverActive, 0);
}

TEST_F(Danger, ADiverBesideTheCannonJustGoes) {
  for (const int offset : {-10, 10}) {
    s.batCount = 0;
    rig.placeDiver(s.cannonX + offset, 170, 10);
    rig.placeShot(s.diverX + 4, 170);
    std::ignore = intruderStep(m, s);
    EXPECT_EQ(s.diverActive, 0) << offset;
    EXPECT_EQ(s.guns, 5) << offset;
    EXPECT_EQ(s.score, 0.0f) << offset;  // gone before the shot test
    // The unused shot is put once more at its own place and its flag cleared, so that the next
    // offset starts with no shot in flight.
    m.putImage(s.shotX, s.shotY, s.imgShot);
    s.shotActive = 0.0f;
  }
}

}  // namespace
}  // namespace varlok
