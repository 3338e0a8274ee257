// Losing the cannon: what vanishes, the animation's tones, the new cannon,
// and the last gun.
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "play/bombs.hpp"
#include "play/cannon_loss.hpp"
#include "play/frame_loop.hpp"
#include "support/rig.hpp"
#include "support/sound_log.hpp"

namespace varlok {
namespace {

struct Loss : ::testing::Test {
  test::SoundLog sound;
  Machine m{sound};
  GameState s;

  void SetUp() override {
    m.setGraphicsMode(0);
    m.setPalette(0, 2);
    buildSprites(m, s);
    s.random.state = 7685;
    startNewGame(m, s);
  }
  void withEverythingInTheSky() {
    s.batTurn = 2;
    for (int k = 1; k <= 3; ++k) {
      s.bombActive[k] = 1;
      s.bombX[k] = static_cast<std::int16_t>(40 * k);
      s.bombY[k] = 100;
      m.putImage(s.bombX[k], s.bombY[k], s.imgBomb);
    }
    s.raiderActive = 1;
    s.raiderX = 30;
    s.raiderY = 40;
    m.putImage(30, 40, s.imgRaider);
    s.diverActive = 1;
    s.diverX = 200;
    s.diverY = 120;
    m.putImage(200, 120, s.imgDiver);
    s.shotActive = 1.0f;
    s.shotX = 153;
    s.shotY = 100;
    m.putImage(153, 100, s.imgShot);
  }
  std::vector<test::PlayedTone> tonesOfTheLoss() {
    m.delay(100000);  // let the last tones sound out
    m.finish(false);
    return sound.tones();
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
  EXPECT_TRUE(tonesOfTheLoss().empty());  // no animation, no siren
}

TEST_F(Loss, TheLastBombStaysWhereTheCannonStood) {
  s.guns = 1;
  s.batTurn = 1;
  s.batY[1] = 150;
  s.bombActive[1] = 1;
  s.bombX[1] = 152;
  s.bombY[1] = 178;
  s.bombDY = 4;
  m.putImage(152, 178, s.imgBomb);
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
  playerPhase(m, s);  // the extra gun: ten spare guns
  EXPECT_EQ(test::textAt(m.screen(), 1, 16, 16), "GUNS   10  HIGH ");
  ASSERT_EQ(loseCannon(m, s), TickResult::nextTick);
  EXPECT_EQ(test::textAt(m.screen(), 1, 16, 16), "GUNS  9    HIGH ");
}

TEST_F(Loss, WithTwoGunsTheStatusLineShowsNone) {
  s.guns = 2;
  EXPECT_EQ(loseCannon(m, s), TickResult::nextTick);
  EXPECT_EQ(test::textAt(m.screen(), 1, 16, 8), "GUNS  0 ");
}

std::vector<test::PlayedTone> slide(int from, int to, int by) {
  std::vector<test::PlayedTone> tones;
  for (int x = from; by < 0 ? x >= to : x <= to; x += by) tones.push_back({10 * x + 100, 16});
  return tones;
}

TEST_F(Loss, AnimationTonesFrom150) {
  ASSERT_EQ(loseCannon(m, s), TickResult::nextTick);
  std::vector<test::PlayedTone> expected = slide(150, 1, -5);
  ASSERT_EQ(expected.size(), 30u);
  for (int siren = 0; siren < 3; ++siren)
    for (int k = 1; k <= 91; k += 10) expected.push_back({50 * k + 40, 16});
  const auto in = slide(1, 150, 5);
  expected.insert(expected.end(), in.begin(), in.end());
  EXPECT_EQ(tonesOfTheLoss(), expected);
}

TEST_F(Loss, SlideOutLengthFollowsTheCannonsPlace) {
  for (const std::int16_t from : {std::int16_t{10}, std::int16_t{310}}) {
    test::SoundLog log;
    Machine machine(log);
    GameState t;
    machine.setGraphicsMode(0);
    buildSprites(machine, t);
    t.random.state = 7685;
    startNewGame(machine, t);
    machine.putImage(t.cannonX, t.cannonY, t.imgCannon);
    t.cannonX = from;
    machine.putImage(t.cannonX, t.cannonY, t.imgCannon);
    std::ignore = loseCannon(machine, t);
    machine.delay(100000);
    machine.finish(false);
    const auto tones = log.tones();
    const auto out = slide(from, 1, -5);
    EXPECT_EQ(out.size(), from == 10 ? 2u : 62u);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), tones.begin())) << from;
    EXPECT_EQ(tones.size(), out.size() + 60u);
  }
}

TEST_F(Loss, NoiseBurstIsAHundredShortLowTones) {
  const RandomState before = s.random;
  noiseBurst(m, s);
  RandomState expected = before;
  std::vector<test::PlayedTone> tones;
  for (int i = 0; i < 100; ++i)
    tones.push_back({static_cast<int>(std::floor(expected.next() * 100.0f + 40.0f + 0.5f)), 3});
  EXPECT_EQ(s.random.state, expected.state);
  EXPECT_EQ(tonesOfTheLoss(), tones);
}

}  // namespace
}  // namespace varlok
