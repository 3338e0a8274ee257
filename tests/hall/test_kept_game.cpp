// A game kept at its game over is the whole run up to it: its key script,
// with the bytes the run started from, replays to the same score and the
// same screen, and its playback shows that game from its start.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <vector>

#include "hall/game_keeper.hpp"
#include "hall/playback.hpp"
#include "support/temp_dir.hpp"

namespace varlok {
namespace {

const std::atomic<bool> neverStopped{false};

struct Finished {
  KeptGame game;
  Screen screen;
};

// The corpus's four games with restarts, played as a window plays them,
// keeping each game at its game over.
std::vector<Finished> playedAndKept(const test::TempDir& dir) {
  std::filesystem::copy_file(VARLOK_SOURCE_DIR "/tests/replay/start-1-byte.hiscore", dir.file("HISCORE"));
  Run run({.keys = VARLOK_SOURCE_DIR "/tests/replay/restarts.keys",
           .hiscore = dir.file("HISCORE"),
           .keepsItsStart = true,
           .maxPolls = 4000});
  NullHost nothingShown;
  GameKeeper keeper("test");
  std::vector<Finished> kept;
  run.begin(nothingShown);
  while (run.advance(neverStopped)) {
    if (auto game = keeper.stepped(run, std::chrono::system_clock::time_point{})) {
      kept.push_back({*game, run.machine().screen()});
    }
  }
  run.finish();
  return kept;
}

TEST(KeptGame, ItsKeyScriptReplaysToItsScoreAndScreen) {
  const test::TempDir dir;
  const std::vector<Finished> kept = playedAndKept(dir);
  const std::vector<std::uint8_t> startingBytes =
      test::readBytes(VARLOK_SOURCE_DIR "/tests/replay/start-1-byte.hiscore");
  ASSERT_EQ(kept.size(), 4U);
  const std::int64_t scores[] = {4370, 8390, 24650, 7050};
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const KeptGame& game = kept[i].game;
    EXPECT_EQ(game.score, scores[i]);
    EXPECT_EQ(game.game, static_cast<int>(i) + 1);
    EXPECT_EQ(game.date, "1970-01-01T00:00:00Z");
    EXPECT_FALSE(game.colour);
    EXPECT_EQ(game.hiscore, startingBytes);

    // Replayed from its own script and bytes, in memory.
    NullHost nothingShown;
    varlok::Run replay({.script = scriptOf(game), .maxPolls = game.polls + 100});
    replay.begin(nothingShown);
    while (replay.advance(neverStopped)) {
      const Place& place = replay.state().place;
      if (place.stop == Stop::gameOver && place.game == game.game) break;
    }
    EXPECT_EQ(replay.state().place.stop, Stop::gameOver) << game.game;
    EXPECT_EQ(static_cast<std::int64_t>(replay.state().score), game.score) << game.game;
    EXPECT_EQ(replay.machine().polls(), game.polls) << game.game;
    EXPECT_TRUE(std::ranges::equal(replay.machine().screen().pixels(), kept[i].screen.pixels())) << game.game;
    replay.finish();
  }
  // The player's file was written by the games played, never by a replay.
  EXPECT_NE(test::readBytes(dir.path() / "HISCORE"), startingBytes);
}

TEST(KeptGame, ItsPlaybackShowsThatGameFromItsStart) {
  const test::TempDir dir;
  const std::vector<Finished> kept = playedAndKept(dir);
  ASSERT_EQ(kept.size(), 4U);
  const KeptGame& third = kept[2].game;
  RunDescription playback = playbackOf(scriptOf(third), 1'000'000);
  ASSERT_NE(playback.from, nullptr);
  EXPECT_EQ(playback.from->state.place.game, 3);
  EXPECT_EQ(playback.from->state.place.stop, Stop::playerPhase);
  varlok::Run run(std::move(playback));
  NullHost nothingShown;
  EXPECT_EQ(run.play(nothingShown), 0);
  EXPECT_EQ(run.end().why, End::maxPolls);
  EXPECT_EQ(static_cast<std::int64_t>(run.state().score), third.score);
  EXPECT_EQ(run.state().place.game, 3);
}

}  // namespace
}  // namespace varlok
