// Episodes: the first observation, the keys a step may type, replays of
// saved episodes through the program itself, and snapshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "agent/episode.hpp"
#include "agent/observation.hpp"
#include "game/trace.hpp"
#include "platform/key_script.hpp"
#include "platform/keys.hpp"
#include "support/temp_dir.hpp"

namespace varlok {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes fixture(const std::string& name) { return test::readBytes(VARLOK_SOURCE_DIR "/tests/replay/" + name); }
SharedBytes shared(Bytes bytes) { return std::make_shared<const Bytes>(std::move(bytes)); }

// Random actions from a fixed seed, three in four of them a key.
class RandomPlayer {
 public:
  explicit RandomPlayer(unsigned seed) : random_(seed) {}
  Action next() { return static_cast<Action>(random_() % actionCount); }

 private:
  std::mt19937 random_;
};

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(Episode, StartsAtTheFirstPlayerPhaseOfTheWorkedExample) {
  const Episode episode({.seconds = 30});
  std::array<float, allFieldsSize> seen{};
  episode.observe(StateFields::all, seen);
  // {"t":"phase","game":1,"phase":1,"poll":2,"rng":10886971,"score":0,"nextBonus":50000,"guns":5,
  //  "highScore":0,"cannonX":150,"cannonDX":0,"lastKey":".","shot":[0,0,0],"batCount":3,"batTurn":0,
  //  "tickCount":0,"waveTimer":1,"paletteNo":0,"wingPhase":0,
  //  "bats":[[245,54,3,2],[139,40,3,2],[213,49,3,2]],"bombs":[[0,0,0],[0,0,0],[0,0,0]],"bombDY":0,
  //  "bombDrift":0,"raider":[0,0,0,0],"diver":[0,0,0,0]}
  std::array<float, allFieldsSize> expected{1, 1, 2, 10886971, 0,   50000, 5, 0, 150, 0,  '.', 0, 0,   0,  3, 0,
                                            0, 1, 0, 0,        245, 54,    3, 2, 139, 40, 3,   2, 213, 49, 3, 2};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(episode.phase(), 1);
  EXPECT_EQ(episode.machine().polls(), 2);
  EXPECT_FALSE(episode.over());
}

TEST(Episode, StepsTypeAnyKeyButThoseThatPauseOrAreNoKey) {
  Episode episode({.seconds = 12});
  for (const std::string& key : {std::string("a"), std::string(key::function[0].code), std::string("\r")}) {
    EXPECT_NO_THROW(episode.step(key)) << nameOfKey(key);
  }
  for (const std::string& key : {std::string("P"), std::string("p"), std::string(key::down.code), std::string(),
                                 std::string("\x01"), std::string("ab")}) {
    EXPECT_THROW(episode.step(key), std::invalid_argument) << "key of " << key.size() << " bytes";
  }
  EXPECT_THROW(Episode({.seconds = 60}), std::invalid_argument);
  EXPECT_THROW(Episode({.seconds = -1}), std::invalid_argument);
}

TEST(Episode, TheExitKeyEndsIt) {
  Episode episode({.seconds = 12});
  episode.step(Action::fire);
  const StepResult result = episode.step("x");
  EXPECT_TRUE(result.over);
  EXPECT_EQ(episode.ended(), "exit");
  EXPECT_THROW(episode.step(Action::none), std::logic_error);
  // The script ends with the exit key typed, and nothing after it.
  const KeyList keys = episode.keyScript().keys;
  EXPECT_EQ(std::vector<KeyEvent>(keys.begin(), keys.end()).back(), (KeyEvent{result.polls, "x"}));
}

// Plays an episode with a trace and replays its key script through the
// program: once cut at the episode's last poll, which gives the same trace
// (with a "maxPolls" end line), screen and high-score file; once to the end
// the script makes, which gives the same lines and one more to end.
struct ReplayCase {
  const char* what;
  EpisodeStart start;
  int steps;  // 0: to game over
  const char* endsWith;
};

TEST(Episode, ASavedEpisodeReplaysThroughTheProgram) {
  const std::vector<ReplayCase> cases{
      {"to game over, beating the high score", {41, shared(fixture("start-1.hiscore")), true}, 0, "farewell"},
      {"stopped in play, without colour", {7, {}, false}, 400, "exit"},
  };
  for (const ReplayCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::ostringstream traced;
    Trace trace([&traced](std::string_view line) { traced << line; });
    Episode episode(c.start, &trace);
    RandomPlayer player(5);
    float total = 0;
    for (int step = 0; !episode.over() && (c.steps == 0 || step < c.steps); ++step) {
      total += episode.step(player.next()).scoreGained;
    }
    ASSERT_EQ(episode.over(), c.steps == 0);
    EXPECT_EQ(total, episode.state().score);
    const std::string polls = std::to_string(episode.machine().polls());

    test::TempDir dir;
    {
      std::ofstream keys(dir.file("episode.keys"));
      writeKeyScript(keys, episode.keyScript());
    }
    const auto replay = [&](const std::string& name, const std::string& options) {
      test::writeBytes(dir.file(name + ".hiscore"), c.start.hiscore ? *c.start.hiscore : Bytes{});
      const std::string command = std::string(VARLOK_BINARY) + " --headless --keys " + dir.file("episode.keys") +
                                  " --hiscore " + dir.file(name + ".hiscore") + " --trace " +
                                  dir.file(name + ".jsonl") + " " + options;
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
    };

    replay("cut", "--max-polls " + polls + " --dump-screen " + dir.file("cut.pgm"));
    trace.runEnds(episode.machine(), episode.state(), End::maxPolls, "");
    EXPECT_EQ(test::textOf(dir.file("cut.jsonl")), traced.str());
    const auto screen = episode.screen();
    std::string pgm = "P5\n320 200\n15\n";
    pgm.append(screen.begin(), screen.end());
    EXPECT_EQ(test::textOf(dir.file("cut.pgm")), pgm);
    EXPECT_EQ(test::readBytes(dir.file("cut.hiscore")), episode.hiscore());

    replay("whole", "");
    std::vector<std::string> expected = linesOf(traced.str());
    std::vector<std::string> whole = linesOf(test::textOf(dir.file("whole.jsonl")));
    ASSERT_EQ(whole.size(), expected.size());
    EXPECT_TRUE(whole.back().starts_with(std::string("{\"t\":\"end\",\"why\":\"") + c.endsWith +
                                         "\",\"poll\":" + std::to_string(episode.machine().polls() + 1) + ","))
        << whole.back();
    whole.pop_back();
    expected.pop_back();
    EXPECT_EQ(whole, expected);
  }
}

// A snapshot taken after a thousand steps goes on as the unbroken episode,
// to game over and its high-score write, even after the copy it was restored
// into had gone another way.
TEST(Episode, ARestoredSnapshotGoesOnAsTheOriginal) {
  Episode episode({.seconds = 2, .hiscore = shared(fixture("start-50000.hiscore"))});
  // Firing all the time lasts longer than random keys.
  for (int step = 0; step < 1000; ++step) {
    episode.step(Action::fire);
    ASSERT_FALSE(episode.over());
  }
  const Episode snapshot = episode;

  // The trace of what follows, counted from the snapshot's phase on.
  const auto goOn = [](Episode& played) {
    std::ostringstream traced;
    Trace trace([&traced](std::string_view line) { traced << line; });
    played.watch(&trace);
    RandomPlayer after(12);
    for (int step = 0; step < 1000 && !played.over(); ++step) played.step(after.next());
    played.watch(nullptr);
    return traced.str();
  };
  const std::string unbroken = goOn(episode);

  Episode copy = snapshot;
  RandomPlayer elsewhere(13);
  for (int step = 0; step < 300 && !copy.over(); ++step) copy.step(elsewhere.next());
  copy = snapshot;
  const std::string restored = goOn(copy);

  EXPECT_TRUE(episode.over());
  EXPECT_GT(linesOf(unbroken).size(), 50u);
  EXPECT_EQ(restored, unbroken);
  EXPECT_TRUE(std::ranges::equal(copy.screen(), episode.screen()));
  EXPECT_EQ(copy.keyScript(), episode.keyScript());
  EXPECT_EQ(copy.hiscore(), episode.hiscore());
  EXPECT_EQ(copy.machine().now(), episode.machine().now());
}

// A large high-score file: the game reads and writes its first block only,
// so episodes hold that block and share the rest, and the file comes back
// whole with the new high score in its first record.
TEST(Episode, SharesTheHighScoreFileBeyondItsFirstBlock) {
  Bytes bytes = fixture("start-1.hiscore");
  bytes.resize(1 << 20);
  for (std::size_t i = RecordFile::blockSize; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  Episode episode({.seconds = 41, .hiscore = shared(bytes)});
  EXPECT_EQ(episode.machine().fileInMemory("HISCORE").size(), RecordFile::blockSize);
  EXPECT_EQ(episode.hiscore(), bytes);
  while (!episode.over()) episode.step(Action::fire);
  const Bytes after = episode.hiscore();
  ASSERT_EQ(after.size(), bytes.size());
  EXPECT_FALSE(std::equal(bytes.begin(), bytes.begin() + 4, after.begin()));  // the score beat the file's 1
  EXPECT_TRUE(std::equal(bytes.begin() + RecordFile::blockSize, bytes.end(), after.begin() + RecordFile::blockSize));

  // A file shorter than a block grows to one at the write, as on disk.
  Episode small({.seconds = 41, .hiscore = shared(fixture("start-1-byte.hiscore"))});
  while (!small.over()) small.step(Action::fire);
  EXPECT_EQ(small.hiscore().size(), RecordFile::blockSize);
}

}  // namespace
}  // namespace varlok
