// A long run of random keys, watched at every player phase.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "run/run.hpp"
#include "support/rig.hpp"
#include "support/temp_dir.hpp"

namespace varlok {
namespace {

// The scene behind the objects never changes while the game runs: every
// object the state says is present is on the screen where it says, with the
// image it says, and nothing else was drawn or left behind.
class SceneWatcher {
 public:
  void stopped(const Machine& machine, const GameState& s) {
    if (s.place.stop == Stop::gameOver) ++games;
    if (s.place.stop == Stop::playerPhase) phaseStarts(machine, s);
  }

  int phases = 0;
  int games = 0;
  int mismatches = 0;

 private:
  void phaseStarts(const Machine& machine, const GameState& s) {
    if (s.place.phase == 1) first_ = true;
    test::Pixels scene = test::sceneBehindObjects(machine.screen(), s);
    // Row 1 holds the changing status line.
    std::fill(scene.begin(), scene.begin() + 8 * Screen::width, 0);
    if (first_) {
      scene_ = scene;
      first_ = false;
    }
    ++phases;
    if (scene != scene_) {
      ++mismatches;
      if (mismatches == 1) ADD_FAILURE() << "scene changed at phase " << phases;
    }
  }

  test::Pixels scene_{};
  bool first_ = true;
};

TEST(LongRun, ObjectsAreAlwaysWhereTheStateSaysTheyAre) {
  KeyScript script{17, {{1, "y"}, {1, " "}}};
  std::uint32_t r = 12345;
  const std::vector<std::string> keys{" ", " ", " ", ".", "0", std::string("\0S", 2), std::string("\0R", 2),
                                      "q", "p", "\r"};
  for (std::int64_t poll = 3; poll < 60000; poll += 1 + (r >> 16) % 7) {
    r = r * 1103515245u + 12345u;
    script.keys.push_back({poll, keys[(r >> 16) % keys.size()]});
  }
  test::TempDir dir;
  SceneWatcher watcher;
  varlok::Run run({.script = script, .hiscore = dir.file("HISCORE"), .maxPolls = 60000});
  NullHost host;
  const std::atomic<bool> stop{false};
  run.begin(host);
  while (run.advance(stop)) watcher.stopped(run.machine(), run.state());
  EXPECT_EQ(run.finish(), 0);
  EXPECT_EQ(run.end().why, End::maxPolls);
  EXPECT_GT(watcher.phases, 20000);
  EXPECT_GE(watcher.games, 2);
  EXPECT_EQ(watcher.mismatches, 0);
}

}  // namespace
}  // namespace varlok
