// Game over: the high-score check, the messages, the key wait, and what the
// next game starts from.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "game/game_over.hpp"
#include "game/high_score.hpp"
#include "game/program.hpp"
#include "platform/failure.hpp"
#include "support/failures.hpp"
#include "support/rig.hpp"
#include "support/temp_dir.hpp"

namespace varlok {
namespace {

// A game that has just ended with this high score and score, its high-score
// file in a folder of its own and the music in the background as play has it.
struct EndedGame {
  test::TempDir dir;
  test::Rig rig;
  Machine& m = rig.machine;
  GameState& s = rig.state;

  EndedGame(float highScore, float score) {
    m.placeFile("HISCORE", dir.file("HISCORE"));
    m.playTune("mb l64 t255");
    readHighScore(m, s);
    rig.startGame();
    s.highScore = highScore;
    s.score = score;
  }
  // Runs game over with these keys waiting at its key wait; returns how it left.
  std::string over(const std::vector<std::string>& keysAtTheWait) {
    KeyList keys;
    for (const std::string& key : keysAtTheWait) keys.push_back({m.polls() + 1, key});
    m.keyboard().replay(keys);
    m.keyboard().setMaxPolls(m.polls() + 20);
    if (beginGameOver(m, s)) storeHighScore(m, s);
    showGameOver(m);
    while (m.running()) {
      if (answerGameOver(m, s)) return "returned";
    }
    return std::string(nameOf(*m.end()));
  }
  std::vector<unsigned char> file() const { return test::readBytes(dir.file("HISCORE")); }
};

TEST(GameOver, TheScoreAndTheKeysDecideHowItEnds) {
  struct Case {
    const char* name;
    float highScore;
    float score;
    std::vector<std::string> typedInPlay;
    std::vector<std::string> atTheWait;
    std::string ended;
    bool newHighScore;
  };
  const std::string down("\0H", 2);
  const Case cases[] = {
      {"a score equal to the high score is a new one; Enter plays on", 6880, 6880, {}, {"\r"}, "returned", true},
      {"a score below it is not; q does not answer", 6880, 6870, {}, {"q"}, "maxPolls", false},
      {"keys from play dropped; Space, q, Y, Down ignored", 100, 0, {"\r"}, {" ", "q", "Y", down}, "maxPolls", false},
      {"x answers after them", 100, 0, {"\r"}, {" ", "q", "Y", down, "x"}, "farewell", false},
      {"X says farewell", 100, 0, {}, {"X"}, "farewell", false},
  };
  for (const Case& c : cases) {
    EndedGame game(c.highScore, c.score);
    for (const std::string& key : c.typedInPlay) game.rig.typeKey(key);
    const RandomState before = game.s.random;
    EXPECT_EQ(game.over(c.atTheWait), c.ended) << c.name;
    const Screen& screen = game.rig.screen();
    // A new high score is congratulated and written, and its fifty tones
    // take a random draw each.
    EXPECT_EQ(test::textAt(screen, 5, 1, 40) == "CONGRATULATIONS YOU HAVE THE HIGH SCORE.", c.newHighScore) << c.name;
    EXPECT_EQ(game.s.highScore, c.newHighScore ? c.score : c.highScore) << c.name;
    EXPECT_EQ(game.s.random.state, test::stateAfterDraws(before, c.newHighScore ? 50 : 0)) << c.name;
    const auto bytes = game.file();
    if (c.newHighScore) {
      const auto lbf = encodeLbf(c.score);
      ASSERT_EQ(bytes.size(), 128u) << c.name;
      EXPECT_TRUE(std::equal(lbf.begin(), lbf.end(), bytes.begin())) << c.name;
    } else {
      EXPECT_TRUE(bytes.empty()) << c.name;
    }
    EXPECT_EQ(game.s.score, c.ended == "returned" ? 0.0f : c.score) << c.name;  // Enter: a new game from 0
    EXPECT_EQ(game.s.cannonDX, 0) << c.name;
    EXPECT_EQ(game.s.lastKey, "") << c.name;
    if (c.ended == "farewell") {
      EXPECT_EQ(screen.mode(), ScreenMode::graphics) << c.name;
      EXPECT_EQ(test::textAt(screen, 10, 7, 29), "THANK YOU FOR PLAYING VARLOK.") << c.name;
      EXPECT_EQ(test::textAt(screen, 1, 1, 40), std::string(40, ' ')) << c.name;
    } else {
      EXPECT_EQ(test::textAt(screen, 10, 15, 9), "GAME OVER") << c.name;
      EXPECT_EQ(test::textAt(screen, 12, 4, 32), "PRESS RETURN TO START A NEW GAME") << c.name;
      EXPECT_EQ(test::textAt(screen, 14, 7, 27), "PRESS  'X`  TO STOP PLAYING") << c.name;
    }
  }
}

TEST(GameOver, ANewHighScoreIsShownAndCheeredWithFiftyTones) {
  EndedGame game(6880.0f, 6880.0f);
  ASSERT_EQ(game.over({"\r"}), "returned");
  EXPECT_EQ(test::textAt(game.rig.screen(), 1, 27, 11), "HIGH  6880 ");
  // From a new game's random state: one draw a tone, 1000 Hz to 5000 Hz, a tick (32 units) each.
  const int hz[] = {1577, 4416, 3300, 3194, 1621, 4761, 1834, 1891, 3638, 1390, 4902, 2811, 3499,
                    2941, 1848, 4180, 3782, 1929, 2375, 3130, 2336, 1058, 1616, 4518, 1839, 4541,
                    2189, 2737, 4368, 2403, 1265, 4525, 2952, 3799, 2627, 4784, 2143, 3327, 1735,
                    3383, 3575, 4338, 3785, 2983, 4524, 3249, 2777, 3836, 1476, 2855};
  static_assert(std::size(hz) == 50);
  std::vector<test::PlayedTone> expected;
  for (const int tone : hz) expected.push_back({tone, 32});
  EXPECT_EQ(game.rig.tonesToTheEnd(), expected);
}

TEST(GameOver, KeysTypedAfterItBeganAnswerTheWaitAndStartTheNextGame) {
  // The keyboard is emptied as game over begins: a key typed in play is
  // dropped, one typed at the wait (while the new high score's tones still
  // sound) answers it.
  EndedGame game(0.0f, 10.0f);
  GameState& s = game.s;
  s.place = {Stop::gameOver, 1, 40};
  game.rig.typeKey("\r");
  step(game.m, s);
  ASSERT_EQ(s.place.stop, Stop::gameOverPrompt);
  step(game.m, s);
  EXPECT_EQ(s.place.stop, Stop::gameOverPrompt);
  game.rig.typeKey("\r");
  step(game.m, s);
  EXPECT_EQ(s.place.stop, Stop::playerPhase);
  EXPECT_EQ(s.place.game, 2);
  EXPECT_EQ(s.place.phase, 1);
  EXPECT_EQ(s.score, 0.0f);
}

TEST(GameOver, TheNextGameKeepsThePaletteAndStartsAfresh) {
  EndedGame game(500.0f, 800.0f);
  Machine& m = game.m;
  GameState& s = game.s;
  s.paletteNo = 5;
  m.setPalette(0, 5);
  s.shotActive = 1.0f;
  ASSERT_EQ(game.over({"\r"}), "returned");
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

TEST(GameOver, AFullDiskEndsTheRunWithTheOldRecordKept) {
  test::TempDir dir;
  const std::vector<unsigned char> old{0x00, 0x50, 0x43, 0x90};
  test::writeBytes(dir.file("HISCORE"), old);
  test::Rig rig;
  rig.machine.placeFile("HISCORE", dir.file("HISCORE"));
  const FileWriteSeam full{[](int, long, long) { return ENOSPC; }, systemFileWrites().writeAt};
  rig.machine.setFileWriteSeam(full);
  readHighScore(rig.machine, rig.state);
  rig.startGame();
  rig.state.score = 60000.0f;
  rig.state.place.stop = Stop::gameOver;
  step(rig.machine, rig.state);
  EXPECT_EQ(rig.state.place.stop, Stop::ended);
  test::expectFailed(rig.machine, diskFull);
  EXPECT_EQ(test::readBytes(dir.file("HISCORE")), old);
}

}  // namespace
}  // namespace varlok
