// Game over: the high-score check, the messages, the key wait, and what the
// next game starts from.
#include <gtest/gtest.h>

#include <cmath>

#include "game/game_over.hpp"
#include "game/high_score.hpp"
#include "platform/failure.hpp"
#include "support/failures.hpp"
#include "support/rig.hpp"
#include "support/sound_log.hpp"
#include "support/temp_dir.hpp"

namespace varlok {
namespace {

struct GameOver : ::testing::Test {
  test::TempDir dir;
  test::SoundLog sound;
  Machine m{sound};
  GameState s;

  void SetUp() override {
    m.placeFile("HISCORE", dir.file("HISCORE"));
    m.playTune("mb l64 t255");
    readHighScore(m, s);
    m.setGraphicsMode(0);
    m.setPalette(0, 2);
    buildSprites(m, s);
    s.random.state = 7685;
    startNewGame(m, s);
  }
  // Runs game over with these keys waiting at its key wait; returns how it left.
  std::string over(const std::vector<std::string>& keysAtTheWait, std::int64_t maxPolls = 20) {
    std::vector<KeyEvent> keys;
    for (const std::string& key : keysAtTheWait) keys.push_back({m.polls() + 1, key});
    m.keyboard().replay(keys);
    m.keyboard().setMaxPolls(m.polls() + maxPolls);
    try {
      gameOver(m, s);
      return "returned";
    } catch (const ProgramEnd& end) {
      return end.why;
    }
  }
  std::vector<unsigned char> file() const { return test::readBytes(dir.file("HISCORE")); }
};

TEST_F(GameOver, AScoreEqualToTheHighScoreIsANewHighScore) {
  s.highScore = 6880.0f;
  s.score = 6880.0f;
  const RandomState before = s.random;
  EXPECT_EQ(over({"\r"}), "returned");
  EXPECT_EQ(test::textAt(m.screen(), 5, 1, 40), "CONGRATULATIONS YOU HAVE THE HIGH SCORE.");
  EXPECT_EQ(test::textAt(m.screen(), 1, 27, 11), "HIGH  6880 ");
  EXPECT_EQ(s.highScore, 6880.0f);
  const auto bytes = file();
  ASSERT_EQ(bytes.size(), 128u);
  const auto lbf = encodeLbf(6880.0f);
  EXPECT_TRUE(std::equal(lbf.begin(), lbf.end(), bytes.begin()));
  // Fifty tones of one tick, 1000 to 5000 Hz, one random number each.
  RandomState expected = before;
  std::vector<test::PlayedTone> tones;
  for (int i = 0; i < 50; ++i) tones.push_back({static_cast<int>(std::round(1000.0f + 4000.0f * expected.next())), 32});
  EXPECT_EQ(s.random.state, expected.state);
  m.delay(200000);
  m.finish(false);
  EXPECT_EQ(sound.tones(), tones);
  EXPECT_EQ(s.score, 0.0f);  // Enter: a new game from 0
}

TEST_F(GameOver, AScoreBelowShowsOnlyTheMessages) {
  s.highScore = 6880.0f;
  s.score = 6870.0f;
  const RandomState before = s.random;
  EXPECT_EQ(over({"q"}), "maxPolls");
  EXPECT_NE(test::textAt(m.screen(), 5, 1, 15), "CONGRATULATIONS");
  EXPECT_EQ(test::textAt(m.screen(), 10, 15, 9), "GAME OVER");
  EXPECT_EQ(test::textAt(m.screen(), 12, 4, 32), "PRESS RETURN TO START A NEW GAME");
  EXPECT_EQ(test::textAt(m.screen(), 14, 7, 27), "PRESS  'X`  TO STOP PLAYING");
  EXPECT_EQ(s.random.state, before.state);
  EXPECT_TRUE(file().empty());
  EXPECT_EQ(s.cannonDX, 0);
  EXPECT_EQ(s.lastKey, "");
}

TEST_F(GameOver, KeysFromPlayAreThrownAwayAndOnlyEnterOrXAnswer) {
  s.highScore = 100.0f;
  s.score = 0.0f;
  m.keyboard().type("\r");  // pressed during play
  EXPECT_EQ(over({" ", "q", "Y", std::string("\0H", 2)}), "maxPolls");
  EXPECT_EQ(over({"x"}), "farewell");
}

TEST_F(GameOver, AKeyPressedDuringTheTonesIsKept) {
  // The keyboard was emptied before the tones: a key that arrives while they
  // sound is kept and answers the wait.
  struct TypeWhileTonesSound final : Host {
    void frame(const Screen&, GameTime, std::span<const ToneSegment> sound, Keyboard& k) override {
      if (!sound.empty() && sound.front().hz >= 1000) k.type("\r");
    }
    void finish(const Screen&, GameTime, std::span<const ToneSegment>, bool) override {}
  } host;
  Machine machine(host);
  GameState t;
  test::TempDir d;
  machine.placeFile("HISCORE", d.file("HISCORE"));
  machine.playTune("mb l64 t255");
  readHighScore(machine, t);
  machine.setGraphicsMode(0);
  buildSprites(machine, t);
  startNewGame(machine, t);
  t.score = 10.0f;
  machine.keyboard().setMaxPolls(machine.polls() + 100000);
  gameOver(machine, t);
  EXPECT_EQ(t.score, 0.0f);
}

TEST_F(GameOver, XSaysFarewellOnTheGraphicsScreen) {
  s.highScore = 100.0f;
  EXPECT_EQ(over({"X"}), "farewell");
  EXPECT_EQ(m.screen().mode(), ScreenMode::graphics);
  EXPECT_EQ(test::textAt(m.screen(), 10, 7, 29), "THANK YOU FOR PLAYING VARLOK.");
  EXPECT_EQ(test::textAt(m.screen(), 1, 1, 40), std::string(40, ' '));
}

TEST_F(GameOver, TheNextGameKeepsThePaletteAndStartsAfresh) {
  s.paletteNo = 5;
  m.setPalette(0, 5);
  s.shotActive = 1.0f;
  s.highScore = 500.0f;
  s.score = 800.0f;
  ASSERT_EQ(over({"\r"}), "returned");
  startNewGame(m, s);
  EXPECT_EQ(m.screen().palette(), 1);
  EXPECT_EQ(m.screen().mode(), ScreenMode::graphics);
  EXPECT_EQ(s.score, 0.0f);
  EXPECT_EQ(s.guns, 5);
  EXPECT_EQ(s.batCount, 3);
  EXPECT_EQ(s.cannonX, 150);
  EXPECT_EQ(s.shotActive, 0.0f);
  EXPECT_EQ(s.paletteNo, 5);
  EXPECT_EQ(test::textAt(m.screen(), 1, 27, 10), "HIGH  800 ");
  EXPECT_EQ(test::textAt(m.screen(), 1, 16, 8), "GUNS  4 ");
}

TEST_F(GameOver, AFullDiskEndsTheRunWithTheOldRecordKept) {
  const std::vector<unsigned char> old{0x00, 0x50, 0x43, 0x90};
  test::writeBytes(dir.file("HISCORE"), old);
  NullHost host;
  Machine machine(host);
  machine.placeFile("HISCORE", dir.file("HISCORE"));
  const FileWriteSeam full{[](int, long, long) { return ENOSPC; }, systemFileWrites().writeAt};
  machine.setFileWriteSeam(full);
  GameState t;
  readHighScore(machine, t);
  machine.setGraphicsMode(0);
  buildSprites(machine, t);
  startNewGame(machine, t);
  t.score = 60000.0f;
  test::expectFailure(diskFull, [&] { gameOver(machine, t); });
  EXPECT_EQ(test::readBytes(dir.file("HISCORE")), old);
}

}  // namespace
}  // namespace varlok
