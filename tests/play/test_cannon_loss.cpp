// Losing the cannon: what vanishes, the animation's tones, the new cannon,
// and the last gun.
#include <gtest/gtest.h>

#include <iterator>
#include <tuple>
#include <vector>

#include "play/bombs.hpp"
#include "play/cannon_loss.hpp"
#include "play/frame_loop.hpp"
#include "support/player_phase.hpp"
#include "support/rig.hpp"

namespace varlok {
namespace {

struct Loss : test::NewGameTest {
  // Three bombs, the raider, the diver and the shot; bat 2 was served last.
  void withEverythingInTheSky() {
    s.batTurn = 2;
    for (int k = 1; k <= 3; ++k) rig.dropBomb(k, 40 * k, 100);
    rig.placeRaider(30, 40, 0);
    rig.placeDiver(200, 120, 0);
    rig.placeShot(153, 100);
  }
};

TEST_F(Loss, ClearsTheSkyAndBringsANewCannonAt151) {
  withEverythingInTheSky();
  test::Pixels sceneBefore = test::sceneBehindObjects(m.screen(), s);
  s.cannonDX = -10;
  s.lastKey = "0";
  EXPECT_EQ(loseCannon(m, s), TickResult::nextTick);
  EXPECT_EQ(s.guns, 4);
  EXPECT_EQ(s.raiderActive, 0);
  EXPECT_EQ(s.diverActive, 0);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(s.bombActive[k], 0);
  EXPECT_EQ(s.bombX[2], 80);  // positions stay
  EXPECT_EQ(s.shotActive, 0.0f);
  EXPECT_EQ(s.shotX, 153);
  EXPECT_EQ(s.shotY, 100);
  EXPECT_EQ(s.cannonX, 151);
  EXPECT_EQ(s.cannonDX, 0);
  EXPECT_EQ(s.lastKey, ".");
  EXPECT_EQ(m.music().background, true);
  EXPECT_EQ(test::textAt(m.screen(), 1, 16, 8), "GUNS  3 ");
  // Below the status line nothing is left but the bats and the new cannon.
  test::Pixels sceneAfter = test::sceneBehindObjects(m.screen(), s);
  std::fill(sceneBefore.begin(), sceneBefore.begin() + 8 * Screen::width, 0);
  std::fill(sceneAfter.begin(), sceneAfter.begin() + 8 * Screen::width, 0);
  EXPECT_EQ(sceneAfter, sceneBefore);
}

TEST_F(Loss, TheLastGunLeavesTheFieldFrozen) {
  withEverythingInTheSky();
  s.guns = 1;
  s.cannonDX = 10;
  s.lastKey = "S";
  const test::Pixels scene = test::pixelsOf(m.screen());
  EXPECT_EQ(loseCannon(m, s), TickResult::lastGunLost);
  EXPECT_EQ(s.guns, 0);
  EXPECT_EQ(s.cannonX, 150);
  EXPECT_EQ(s.cannonDX, 10);
  EXPECT_EQ(s.lastKey, "S");
  EXPECT_EQ(s.shotActive, 1.0f);                              // erased, but the flag is left as it was
  EXPECT_EQ(test::textAt(m.screen(), 1, 16, 8), "GUNS  4 ");  // no update
  // The cannon, shot, bombs and intruders are gone; the bats stay.
  test::Pixels expected = scene;
  test::xorImage(expected, 150, 180, s.imgCannon);
  test::xorImage(expected, 153, 100, s.imgShot);
  for (int k = 1; k <= 3; ++k) test::xorImage(expected, 40 * k, 100, s.imgBomb);
  test::xorImage(expected, 30, 40, s.imgRaider);
  test::xorImage(expected, 200, 120, s.imgDiver);
  EXPECT_EQ(test::pixelsOf(m.screen()), expected);
  EXPECT_TRUE(rig.tonesToTheEnd().empty());  // no animation, no siren
}

TEST_F(Loss, TheLastBombStaysWhereTheCannonStood) {
  s.guns = 1;
  s.batTurn = 1;
  s.batY[1] = 150;
  rig.dropBomb(1, 152, 178);
  s.bombDY = 4;
  const test::Pixels scene = test::pixelsOf(m.screen());
  EXPECT_EQ(bombStep(m, s, 1), TickResult::lastGunLost);
  test::Pixels expected = scene;
  test::xorImage(expected, 152, 178, s.imgBomb);
  test::xorImage(expected, 150, 180, s.imgCannon);
  test::xorImage(expected, 152, 182, s.imgBomb);
  EXPECT_EQ(test::pixelsOf(m.screen()), expected);
}

// An extra gun prints the count one column right of its place; a loss prints
// it in its place again, and a count a digit shorter once left the last digit
// of the longer one behind ("GUNS  9 0"). Nothing stays behind now.
TEST_F(Loss, AGunCountThatLostADigitLeavesNoneBehind) {
  s.guns = 10;
  s.score = 50010.0f;
  test::playerPhase(rig);  // the extra gun: ten spare guns
  EXPECT_EQ(test::textAt(m.screen(), 1, 16, 16), "GUNS   10  HIGH ");
  ASSERT_EQ(loseCannon(m, s), TickResult::nextTick);
  EXPECT_EQ(test::textAt(m.screen(), 1, 16, 16), "GUNS  9    HIGH ");
}

TEST_F(Loss, WithTwoGunsTheStatusLineShowsNone) {
  s.guns = 2;
  EXPECT_EQ(loseCannon(m, s), TickResult::nextTick);
  EXPECT_EQ(test::textAt(m.screen(), 1, 16, 8), "GUNS  0 ");
}

// Tones of half a tick (16 units) from `fromHz` to `toHz`, `byHz` apart.
std::vector<test::PlayedTone> halfTicks(int fromHz, int toHz, int byHz) {
  std::vector<test::PlayedTone> tones;
  for (int hz = fromHz; byHz < 0 ? hz >= toHz : hz <= toHz; hz += byHz) tones.push_back({hz, 16});
  return tones;
}

// The cannon slides out to the left at a tone that falls 50 Hz a place, from
// where it stood down to 150 Hz; a siren rises three times from 90 Hz to
// 4590 Hz; the new cannon slides in from 110 Hz up to 1560 Hz (30 tones).
TEST(LossTones, TheSlideOutFollowsTheCannonsPlace) {
  struct Case {
    int cannonX;
    std::vector<test::PlayedTone> slideOut;
  };
  const Case cases[] = {
      {150, halfTicks(1600, 150, -50)},  // 30 tones
      {10, halfTicks(200, 150, -50)},    // 2
      {310, halfTicks(3200, 150, -50)},  // 62
  };
  const std::vector<test::PlayedTone> siren = halfTicks(90, 4590, 500);
  const std::vector<test::PlayedTone> slideIn = halfTicks(110, 1560, 50);
  for (const Case& c : cases) {
    test::Rig rig;
    rig.startGame();
    rig.moveCannonTo(c.cannonX);
    ASSERT_EQ(loseCannon(rig.machine, rig.state), TickResult::nextTick);
    std::vector<test::PlayedTone> expected = c.slideOut;
    for (int i = 0; i < 3; ++i) expected.insert(expected.end(), siren.begin(), siren.end());
    expected.insert(expected.end(), slideIn.begin(), slideIn.end());
    EXPECT_EQ(rig.tonesToTheEnd(), expected) << c.cannonX;
  }
}

TEST_F(Loss, NoiseBurstIsAHundredShortLowTones) {
  // From a new game's random state: one draw a tone, 40 Hz to 140 Hz, 3 units each.
  const int hz[] = {54,  125, 98,  95,  56,  134, 61,  62,  106, 50, 138, 85,  102, 89,  61,  119, 110, 63,  74,  93,
                    73,  41,  55,  128, 61,  129, 70,  83,  124, 75, 47,  128, 89,  110, 81,  135, 69,  98,  58,  100,
                    104, 123, 110, 90,  128, 96,  84,  111, 52,  86, 54,  105, 82,  81,  139, 70,  58,  68,  58,  103,
                    118, 41,  106, 73,  84,  138, 58,  117, 80,  92, 91,  56,  70,  120, 139, 46,  122, 125, 69,  44,
                    94,  136, 80,  105, 53,  59,  134, 101, 112, 62, 105, 69,  93,  87,  53,  80,  117, 75,  133, 131};
  static_assert(std::size(hz) == 100);
  const RandomState before = s.random;
  noiseBurst(m, s);
  EXPECT_EQ(s.random.state, test::stateAfterDraws(before, 100));
  std::vector<test::PlayedTone> expected;
  for (const int tone : hz) expected.push_back({tone, 3});
  EXPECT_EQ(rig.tonesToTheEnd(), expected);
}

}  // namespace
}  // namespace varlok
