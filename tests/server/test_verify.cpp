// Claims checked by replay: every game of a script shows its own score at its
// own game over, the starting high score changes what later games score, and
// a replay that cannot show the claim stops for a reason it names.
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <sstream>
#include <vector>

#include "server/verify.hpp"
#include "support/temp_dir.hpp"

namespace varlok {
namespace {

const std::string corpus = VARLOK_SOURCE_DIR "/tests/replay/";

KeyScript script(const std::string& text) {
  std::istringstream in(text);
  return readKeyScript(in, "test.keys");
}

KeyScript corpusScript(const std::string& name) {
  std::ifstream in(corpus + name + ".keys");
  return readKeyScript(in, name);
}

TEST(Verify, EveryGameOfAScriptShowsItsScoreAtItsGameOver) {
  // The games of random-777 as its trace has them: score, game over poll.
  const KeyScript keys = corpusScript("random-777");
  const std::pair<std::int64_t, std::int64_t> games[] = {
      {6880, 1117}, {15850, 1574}, {19430, 2936}, {14030, 4579}, {18930, 5485}};
  for (int game = 1; const auto& [score, poll] : games) {
    const Verdict verdict = verifyClaim(keys, {}, score);
    EXPECT_TRUE(verdict.shown) << verdict.reason;
    EXPECT_EQ(verdict.game, game++);
    EXPECT_EQ(verdict.polls, poll);
    EXPECT_GT(verdict.seconds, 10);
  }
}

TEST(Verify, TheStartingHighScoreDecidesTheLaterGames) {
  const KeyScript keys = corpusScript("random-777");
  const auto h50000 = test::readBytes(corpus + "start-50000.hiscore");
  // The first game is the same; the celebration of a new high score after
  // it, which 50000 prevents, draws random numbers.
  EXPECT_TRUE(verifyClaim(keys, h50000, 6880).shown);
  EXPECT_FALSE(verifyClaim(keys, h50000, 15850).shown);
  EXPECT_EQ(verifyClaim(keys, h50000, 23430).game, 2);

  const auto long50000 = verifyClaim(corpusScript("long-game"), h50000, 144800);
  EXPECT_TRUE(long50000.shown) << long50000.reason;
  EXPECT_EQ(long50000.polls, 3174);
}

TEST(Verify, AReplayThatCannotShowTheClaimSaysWhy) {
  const KeyScript random777 = corpusScript("random-777");
  const std::pair<Verdict, std::string> cases[] = {
      {verifyClaim(random777, {}, 15851),
       "the key script left the program before a game over at 15851 points (its games ended at 6880, 15850, 19430, "
       "14030, 18930 points)"},
      // The last game over comes by itself, after the last key; then only a
      // key could start another.
      {verifyClaim(script("seconds 30\n1 y\n1 Space\n"), {}, 10),
       "the key script's keys ran out before a game over at 10 points (its games ended at 0 points)"},
      {verifyClaim(corpusScript("title-farewell"), {}, 0),
       "the key script left the program before a game over at 0 points"},
      {verifyClaim(random777, {}, 6880, {.polls = 1000}),
       "the replay reached its limit of 1000 polls before a game over at 6880 points"},
      // Waiting at the title for a key that comes after the limits.
      {verifyClaim(script("seconds 30\n1 y\n999999999999 Space\n"), {}, 0,
                   {.polls = INT64_MAX, .processorTime = std::chrono::milliseconds(20)}),
       "the replay used its 20 ms of processor time before a game over at 0 points"},
      {verifyClaim(script("1 y\n1 Space\n"), {}, 0), "the key script has no 'seconds' line"},
  };
  for (const auto& [verdict, reason] : cases) {
    EXPECT_FALSE(verdict.shown);
    EXPECT_EQ(verdict.reason, reason);
  }
}

// Replays run on the server's threads side by side.
TEST(Verify, ReplaysOnSeveralThreadsAreIndependent) {
  const KeyScript random777 = corpusScript("random-777");
  const KeyScript restarts = corpusScript("restarts");
  const auto h1 = test::readBytes(corpus + "start-1-byte.hiscore");
  std::vector<std::future<Verdict>> verdicts;
  for (int i = 0; i < 8; ++i) {
    verdicts.push_back(std::async(std::launch::async, [&, i] {
      return i % 2 == 0 ? verifyClaim(random777, {}, 19430) : verifyClaim(restarts, h1, 24650);
    }));
  }
  for (int i = 0; i < 8; ++i) {
    const Verdict verdict = verdicts[i].get();
    EXPECT_TRUE(verdict.shown) << verdict.reason;
    EXPECT_EQ(verdict.game, 3);
    EXPECT_EQ(verdict.polls, i % 2 == 0 ? 2936 : 1661);
  }
}

}  // namespace
}  // namespace varlok
