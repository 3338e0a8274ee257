// The frame loop: the cycle's order, the keyboard latch, the cannon and the shot.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "platform/failure.hpp"
#include "play/frame_loop.hpp"
#include "support/player_phase.hpp"
#include "support/rig.hpp"

namespace varlok {
namespace {

using NewGame = test::NewGameTest;

// A cycle is five ticks: four bat turns, which wrap after the third bat, then one for the
// intruders, which alone hands over to the player phase. The wave timer counts every tick and
// starts at 1, hence 6 at the end.
TEST_F(NewGame, FirstCycleServesBatsOneTwoThreeOneThenTheIntruders) {
  std::vector<std::pair<int, TickResult>> ticks;
  for (int i = 0; i < 5; ++i) {
    const TickResult result = swarmTick(m, s);
    // A tick count back at 0 marks the intruders' tick. It is recorded as 0 because batTurn does
    // not describe it.
    ticks.emplace_back(s.tickCount == 0.0f ? 0 : s.batTurn, result);
  }
  const std::vector<std::pair<int, TickResult>> expected{{1, TickResult::nextTick},
                                                         {2, TickResult::nextTick},
                                                         {3, TickResult::nextTick},
                                                         {1, TickResult::nextTick},
                                                         {0, TickResult::toPlayerPhase}};
  EXPECT_EQ(ticks, expected);
  EXPECT_EQ(s.waveTimer, 6);
}

// The shot climbs 15 in each phase, the firing one included: 175 - 15 = 160 after the first and
// 160 - 9 * 15 = 25 after the tenth. The eleventh would take it to 10, and it ends instead,
// recorded as -1.
TEST_F(NewGame, ShotIsDrawnAt175FirstSeenAt160AndEndsInTheEleventhPhase) {
  rig.type({" "});
  std::vector<int> heights;
  for (int phase = 1; phase <= 11; ++phase) {
    test::playerPhase(rig);
    heights.push_back(s.shotActive == 1.0f ? s.shotY : -1);
  }
  EXPECT_EQ(heights, (std::vector<int>{160, 145, 130, 115, 100, 85, 70, 55, 40, 25, -1}));
  EXPECT_EQ(s.shotX, 153);  // the cannon's x before that phase's move, plus 3
}

// Places 10 and 310 are both allowed; only a move beyond them wraps. So 300 + 10 stays at 310,
// while 310 + 10 comes out at 10 and 10 - 10 at 310.
TEST_F(NewGame, CannonWrapsAtTheEdges) {
  struct Case {
    std::int16_t from, dx, to;
  };
  for (const Case c :
       {Case{310, 10, 10}, Case{10, -10, 310}, Case{311, 10, 10}, Case{300, 10, 310}, Case{20, -10, 10}}) {
    rig.moveCannonTo(c.from);
    s.cannonDX = c.dx;
    // An empty latch keeps an earlier key from changing the motion under test.
    s.lastKey = "";
    test::playerPhase(rig);
    EXPECT_EQ(s.cannonX, c.to) << c.from << " by " << c.dx;
  }
}

struct KeyCase {
  const char* name;
  // One string per key press. An extended key is two characters, the first of them NUL, so it must
  // be built with an explicit length; a plain literal would end at the NUL.
  std::vector<std::string> keys;
  std::int16_t cannonDX;  // from 0
  std::string lastKey;
};

// The latch keeps a key's last character, so an extended key ending in S and a typed S command the
// same move. Exit differs: an extended key ending in X is latched like any other and does not end
// the program.
TEST_F(NewGame, KeysCommandTheCannon) {
  const std::vector<KeyCase> cases{
      {"keypad Del with Num Lock on", {"."}, 10, "."},
      {"keypad Del with Num Lock off", {std::string("\0S", 2)}, 10, "S"},
      {"keypad Ins with Num Lock on", {"0"}, -10, "0"},
      {"keypad Ins with Num Lock off", {std::string("\0R", 2)}, -10, "R"},
      {"upper-case S", {"S"}, 10, "S"},
      {"upper-case R", {"R"}, -10, "R"},
      {"lower-case s commands nothing", {"s"}, 0, "s"},
      {"lower-case r commands nothing", {"r"}, 0, "r"},
      {"an extended key reading X does not exit", {std::string("\0X", 2)}, 0, "X"},
      {"Down pauses until the next key", {std::string("\0P", 2), "0"}, -10, "0"},
      {"P pauses; a key ends the pause and is obeyed", {"p", std::string("\0S", 2)}, 10, "S"},
  };
  for (const KeyCase& c : cases) {
    s.cannonDX = 0;
    s.lastKey = "";
    for (const std::string& key : c.keys) rig.typeKey(key);
    const auto pollsBefore = m.polls();
    test::playerPhase(rig);
    EXPECT_EQ(s.cannonDX, c.cannonDX) << c.name;
    EXPECT_EQ(s.lastKey, c.lastKey) << c.name;
    // One poll per key: a phase reads a single key, and only a pause reads on, up to the key that
    // ends it.
    EXPECT_EQ(m.polls() - pollsBefore, static_cast<std::int64_t>(c.keys.size())) << c.name;
  }
}

// The key is due 40 polls ahead and P is read first. Stopping at exactly that poll shows that the
// pause keeps polling and takes nothing after the key.
TEST_F(NewGame, PauseWaitsPollingUntilAKey) {
  const std::int64_t keyPoll = m.polls() + 40;
  m.keyboard().replay({{keyPoll, "."}});
  rig.type({"P"});
  test::playerPhase(rig);
  EXPECT_EQ(m.polls(), keyPoll);
  EXPECT_EQ(s.lastKey, ".");
}

TEST_F(NewGame, XEndsTheProgramAlsoWhilePaused) {
  // The first list names its type so that the element type of the range can be deduced; the bare
  // second list converts to it.
  for (const std::vector<const char*>& keys : {std::vector<const char*>{"X"}, {"P", "x"}}) {
    test::Rig other;
    other.startGame();
    for (const char* key : keys) other.typeKey(key);
    EXPECT_FALSE(test::playerPhase(other)) << "X should end the program";
    EXPECT_EQ(other.machine.end(), End::exit);
    EXPECT_EQ(test::textAt(other.screen(), 1, 1, 5), "     ");  // cleared
  }
}

// The latch holds one key. A space typed in flight stays there until a phase finds no shot, then
// fires and is cleared, so one press gives one shot. A later move key overwrites a waiting space,
// and that shot is lost.
TEST_F(NewGame, FireWaitsLatchedWhileTheShotFliesAndAMoveCancelsIt) {
  rig.type({" "});
  test::playerPhase(rig);  // fires; the cannon keeps its motion (0 here)
  ASSERT_EQ(s.shotActive, 1.0f);
  rig.type({" "});
  test::playerPhase(rig);
  EXPECT_EQ(s.lastKey, " ");  // latched, not fired
  while (s.shotActive == 1.0f) test::playerPhase(rig);
  test::playerPhase(rig);  // the first phase with no shot in flight fires
  EXPECT_EQ(s.shotActive, 1.0f);
  EXPECT_EQ(s.shotY, 160);
  EXPECT_EQ(s.lastKey, "");

  rig.type({" "});
  test::playerPhase(rig);
  rig.type({"."});
  test::playerPhase(rig);
  while (s.shotActive == 1.0f) test::playerPhase(rig);
  test::playerPhase(rig);
  EXPECT_EQ(s.shotActive, 0.0f);  // the move replaced the pending fire
  EXPECT_EQ(s.cannonDX, 10);
}

// The shot takes its x from the cannon before the move, 150 + 3 = 153, and the space leaves
// cannonDX alone, so the cannon still goes on to 140.
TEST_F(NewGame, FiringLeavesTheCannonMoving) {
  s.cannonDX = -10;
  rig.type({" "});
  test::playerPhase(rig);
  EXPECT_EQ(s.cannonX, 140);
  EXPECT_EQ(s.shotX, 153);
}

// The score must be strictly above nextBonus. Passing it adds one gun and raises the threshold by
// 50000, so the next phase at the same score gives nothing.
TEST_F(NewGame, ExtraGunOnlyForAScoreAboveTheThreshold) {
  s.score = 50000.0f;
  test::playerPhase(rig);
  EXPECT_EQ(s.guns, 5);
  EXPECT_EQ(s.nextBonus, 50000.0f);

  s.score = 50010.0f;
  test::playerPhase(rig);
  EXPECT_EQ(s.guns, 6);
  EXPECT_EQ(s.nextBonus, 100000.0f);
  // Printed one column right of the status line's count, which stays.
  EXPECT_EQ(test::textAt(rig.screen(), 1, 16, 9), "GUNS   5 ");
  test::playerPhase(rig);
  EXPECT_EQ(s.guns, 6);
}

// The timer starts at 1 and a wave comes when it reaches 2000, after 1999 ticks. With eight bats
// the limit no longer matters: the timer runs on past it and neither the bats nor the palette
// change.
TEST_F(NewGame, FirstWaveComesAtThe1999thTickAndEightBatsAreTheLast) {
  s.guns = 30000;  // the cannon stands still here; let the bombs take what they like
  int ticks = 0;
  while (s.batCount == 3) {
    if (swarmTick(m, s) == TickResult::lastGunLost) FAIL();
    ++ticks;
  }
  EXPECT_EQ(ticks, 1999);
  EXPECT_EQ(s.waveTimer, 40);
  EXPECT_EQ(s.paletteNo, 1);
  EXPECT_EQ(rig.screen().palette(), 1);

  s.batCount = 7;
  s.waveTimer = 1999;
  std::ignore = swarmTick(m, s);
  EXPECT_EQ(s.batCount, 8);
  EXPECT_EQ(s.paletteNo, 2);
  s.waveTimer = 5000;
  for (int i = 0; i < 10; ++i) std::ignore = swarmTick(m, s);
  EXPECT_EQ(s.batCount, 8);
  EXPECT_EQ(s.paletteNo, 2);
  EXPECT_EQ(s.waveTimer, 5010);
}

// The timer is held at 32767 instead of overflowing. Eight bats rule out a wave, which would set
// it back.
TEST_F(NewGame, WaveTimerStopsAtTheLargestInteger) {
  s.batCount = 8;
  s.waveTimer = 32766;
  for (int i = 0; i < 3; ++i) std::ignore = swarmTick(m, s);
  EXPECT_EQ(s.waveTimer, 32767);
}

// Only the value handed to the screen is reduced: the count goes on to 256 while the screen
// receives 0.
TEST_F(NewGame, PaletteNumberPassedOnIsTheCountModulo256) {
  s.paletteNo = 255;
  s.waveTimer = 1999;
  std::ignore = swarmTick(m, s);
  EXPECT_EQ(s.paletteNo, 256);
  EXPECT_EQ(rig.screen().palette(), 0);
}

// A run of some 28 million polls brings the count to 32767; the next wave
// takes it back to 0, and the palettes keep taking turns.
TEST_F(NewGame, PaletteCountGoesBackToZeroAfterTheLargestInteger) {
  s.guns = 30000;  // the cannon stands still here; let the bombs take what they like
  // Two short of the largest value, so that the wrap falls on the third of the five waves between
  // three bats and eight.
  s.paletteNo = 32765;
  std::vector<std::pair<int, int>> waves;  // the count and the palette after each wave
  while (s.batCount < 8) {
    const int bats = s.batCount;
    ASSERT_NE(swarmTick(m, s), TickResult::lastGunLost);
    // A changed bat count is the sign that this tick brought a wave.
    if (s.batCount != bats) waves.emplace_back(s.paletteNo, rig.screen().palette());
  }
  // The palette follows the count's parity. 32767 is odd and is followed by 0, which is even, so
  // the alternation survives the wrap.
  EXPECT_EQ(waves, (std::vector<std::pair<int, int>>{{32766, 0}, {32767, 1}, {0, 0}, {1, 1}, {2, 0}}));
}

}  // namespace
}  // namespace varlok
