// Snapshots: a copy of the machine and the game state, or its bytes, taken at
// any stop of the program, plays on exactly as the original.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/program.hpp"
#include "game/snapshot.hpp"
#include "game/trace.hpp"
#include "platform/key_script.hpp"
#include "support/temp_dir.hpp"

namespace varlok {
namespace {

// The program driven as a host drives it: the script's keys typed just
// before the poll each names, the trace, the sound and the final screen kept.
struct Driven {
  Machine machine;
  GameState state;
  KeyList keys;
  KeyList::Place next;
  std::string trace;
  std::vector<ToneSegment> sound;

  Driven(const KeyScript& script, const std::string& hiscore) : keys(script.keys) {
    machine.setSeconds(*script.seconds);
    machine.placeFile("HISCORE", hiscore);
    machine.keepFrames(FramesKept::sound);
  }

  void step() {
    if (pollsAt(state.place.stop)) {
      while (!keys.atEnd(next)) {
        KeyList::Place after = next;
        const KeyEvent key = keys.next(after);
        if (key.poll > machine.polls() + 1) break;
        machine.keyboard().type(key.key);
        next = after;
      }
    }
    varlok::step(machine, state);
    Trace tracer([this](std::string_view line) { trace += line; });
    tracer.stopped(machine, state);
    for (const Frame& frame : machine.takeFrames()) sound.insert(sound.end(), frame.sound.begin(), frame.sound.end());
  }
  bool going() const { return state.place.stop != Stop::ended; }
  void toTheEnd() {
    while (going()) step();
    const Frame last = machine.lastFrame();
    sound.insert(sound.end(), last.sound.begin(), last.sound.end());
  }
};

bool sameScreens(const Machine& a, const Machine& b) {
  return std::ranges::equal(a.screen().pixels(), b.screen().pixels());
}

KeyScript corpusScript(const char* name) {
  std::ifstream in(std::string(VARLOK_SOURCE_DIR "/tests/replay/") + name);
  return readKeyScript(in, name);
}

// The corpus's run of five games with pauses and restarts, its first stop of
// each kind a snapshot, as a copy and as bytes restored into a machine that
// has only been set up.
TEST(Snapshot, TakenAtEveryKindOfStopItPlaysOnAsTheOriginal) {
  const KeyScript script = corpusScript("random-777.keys");
  const test::TempDir dir;
  Driven original(script, dir.file("HISCORE"));
  original.machine.keyboard().setMaxPolls(6000);
  std::map<Stop, Driven> copies;
  std::map<Stop, std::vector<std::uint8_t>> bytes;
  while (original.going()) {
    original.step();
    const Stop stop = original.state.place.stop;
    if (stop == Stop::ended || copies.contains(stop)) continue;
    copies.emplace(stop, original);
    bytes.emplace(stop, snapshotBytes(original.machine, original.state));
  }
  original.toTheEnd();
  for (const Stop stop : {Stop::colourQuestion, Stop::startPrompt, Stop::playerPhase, Stop::pause, Stop::gameOver,
                          Stop::gameOverPrompt}) {
    ASSERT_TRUE(copies.contains(stop)) << "the run never stood at stop " << static_cast<int>(stop);
    Driven copy = copies.at(stop);
    copy.toTheEnd();
    EXPECT_EQ(copy.trace, original.trace) << static_cast<int>(stop);
    EXPECT_EQ(copy.sound, original.sound) << static_cast<int>(stop);
    EXPECT_TRUE(sameScreens(copy.machine, original.machine)) << static_cast<int>(stop);

    // The bytes go into a machine set up as the run's was, with the place in
    // the script the copy had.
    Driven restored(script, dir.file("HISCORE"));
    restored.machine.keyboard().setMaxPolls(6000);
    const Driven& at = copies.at(stop);
    ASSERT_EQ(restoreSnapshot(bytes.at(stop), restored.machine, restored.state), std::nullopt);
    restored.next = at.next;
    restored.trace = at.trace;
    restored.sound = at.sound;
    restored.toTheEnd();
    EXPECT_EQ(restored.trace, original.trace) << static_cast<int>(stop);
    EXPECT_EQ(restored.sound, original.sound) << static_cast<int>(stop);
    EXPECT_TRUE(sameScreens(restored.machine, original.machine)) << static_cast<int>(stop);
    EXPECT_EQ(restored.machine.keyboard().recording(), original.machine.keyboard().recording());
  }
}

TEST(Snapshot, BytesOfAnotherVersionDamagedOrCutShortAreRefusedAndChangeNothing) {
  const KeyScript script = corpusScript("random-777.keys");
  const test::TempDir dir;
  Driven run(script, dir.file("HISCORE"));
  for (int i = 0; i < 200; ++i) run.step();
  const std::vector<std::uint8_t> good = snapshotBytes(run.machine, run.state);

  Driven other(script, dir.file("HISCORE"));
  const auto refused = [&](std::vector<std::uint8_t> bytes, SnapshotParts parts = {}) {
    const GameState before = other.state;
    const std::int64_t polls = other.machine.polls();
    const auto why = restoreSnapshot(bytes, other.machine, other.state, parts);
    if (!why) return std::string("taken");
    EXPECT_EQ(other.machine.polls(), polls) << *why;
    EXPECT_EQ(other.state.place.stop, before.place.stop) << *why;
    return *why;
  };
  std::vector<std::uint8_t> version = good;
  version[8] = static_cast<std::uint8_t>(snapshotVersion + 1);
  EXPECT_EQ(refused(version), "a snapshot of version 2; this program reads version 1");
  std::vector<std::uint8_t> damaged = good;
  damaged[damaged.size() / 2] ^= 0x10;
  EXPECT_EQ(refused(damaged), "a damaged snapshot");
  EXPECT_EQ(refused({good.begin(), good.end() - 1}), "a snapshot cut short or run on");
  EXPECT_EQ(refused({good.begin(), good.begin() + 10}), "not a snapshot: 10 bytes");
  EXPECT_EQ(refused(std::vector<std::uint8_t>(good.size(), 0)), "not a snapshot");
  EXPECT_EQ(refused(good, SnapshotParts{.recording = false}), "a snapshot of other parts");
  EXPECT_EQ(refused(good), "taken");
}

}  // namespace
}  // namespace varlok
