#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/byte_stream.hpp"
#include "platform/failure.hpp"
#include "platform/keyboard.hpp"
#include "platform/keys.hpp"

namespace varlok {
namespace {

using namespace std::string_literals;

TEST(Keyboard, PollTakesKeysInTheOrderTheyCameAndCountsEveryPoll) {
  Keyboard keyboard;
  EXPECT_EQ(keyboard.poll(), "");
  keyboard.type("a");
  keyboard.type("\0S"s);
  EXPECT_EQ(keyboard.waiting(), 2u);
  EXPECT_EQ(keyboard.poll(), "a");
  EXPECT_EQ(keyboard.poll(), "\0S"s);
  EXPECT_EQ(keyboard.poll(), "");
  EXPECT_EQ(keyboard.polls(), 4);
}

TEST(Keyboard, AKeyTypedIntoAFullBufferIsLost) {
  Keyboard keyboard;
  for (int i = 0; i < 14; ++i) EXPECT_TRUE(keyboard.type("x"));
  EXPECT_TRUE(keyboard.type("\0H"s));  // an extended key takes one place
  EXPECT_FALSE(keyboard.type("y"));
  EXPECT_EQ(keyboard.waiting(), 15u);
  for (int i = 0; i < 14; ++i) keyboard.poll();
  EXPECT_EQ(keyboard.poll(), "\0H"s);
  EXPECT_EQ(keyboard.poll(), "");
}

TEST(Keyboard, OnlyKeysOfTheMachinesKeyboardAreTaken) {
  Keyboard keyboard;
  for (const std::string& key : {""s, "\x01"s, "\x7F"s, "\xE9"s, "ab"s, "\0\0"s, "\0SS"s}) {
    EXPECT_FALSE(keyboard.type(key)) << nameOfKey(key);
  }
  EXPECT_EQ(keyboard.waiting(), 0u);
}

TEST(Keyboard, FlushDropsEveryWaitingKey) {
  Keyboard keyboard;
  keyboard.type("a");
  keyboard.type("b");
  keyboard.flush();
  EXPECT_EQ(keyboard.poll(), "");
}

TEST(Keyboard, TheRunEndsInPlaceOfThePollAfterTheLast) {
  Keyboard keyboard;
  keyboard.setMaxPolls(3);
  keyboard.replay({{4, "q"}});
  for (int i = 0; i < 3; ++i) keyboard.poll();
  EXPECT_EQ(keyboard.poll(), std::nullopt) << "poll 4 happened";
  EXPECT_EQ(keyboard.polls(), 3);
  EXPECT_EQ(keyboard.waiting(), 0u);  // the key for poll 4 never came
}

TEST(Keyboard, AScriptTypesEachKeyJustBeforeItsPoll) {
  Keyboard keyboard;
  keyboard.replay({{1, "y"}, {1, " "}, {3, "\0S"s}});
  EXPECT_EQ(keyboard.poll(), "y");
  EXPECT_EQ(keyboard.waiting(), 1u);
  EXPECT_EQ(keyboard.poll(), " ");
  EXPECT_EQ(keyboard.waiting(), 0u);
  EXPECT_EQ(keyboard.poll(), "\0S"s);
}

TEST(Keyboard, RecordingNamesThePollBeforeWhichEachKeyArrived) {
  Keyboard keyboard;
  keyboard.type("a");  // before the recording: not in it
  keyboard.startRecording();
  keyboard.type("b");
  EXPECT_EQ(keyboard.poll(), "a");
  for (int i = 0; i < 15; ++i) keyboard.type("c");  // b waits: the 15th c is lost
  std::vector<KeyEvent> expected(14, {2, "c"});
  expected.insert(expected.begin(), {1, "b"});
  EXPECT_EQ(keyboard.recording(), KeyList(expected));
}

TEST(Keyboard, FlushedKeysAreLeftOutOfTheRecording) {
  Keyboard keyboard;
  keyboard.type("a");  // waiting before the recording began
  keyboard.startRecording();
  keyboard.type("b");
  keyboard.type("c");
  EXPECT_EQ(keyboard.poll(), "a");
  EXPECT_EQ(keyboard.poll(), "b");
  keyboard.type("d");
  keyboard.flush();  // drops c and d
  keyboard.type("e");
  EXPECT_EQ(keyboard.recording(), (KeyList{{1, "b"}, {3, "e"}}));
}

// A recording holds a key in a few bytes (the distance from the poll before
// and the key's one or two bytes), so that millions of keys cost megabytes,
// not hundreds of them.
TEST(Keyboard, ARecordingTakesAFewBytesAKey) {
  Keyboard keyboard;
  keyboard.startRecording();
  constexpr std::size_t keys = 1'000'000;
  for (std::size_t i = 0; i < keys; ++i) {
    keyboard.type(i % 2 == 0 ? " " : extendedKey(82));
    keyboard.poll();
  }
  ASSERT_EQ(keyboard.recording().size(), keys);
  EXPECT_EQ(keyboard.recording().bytes(), keys / 2 * (1 + 1) + keys / 2 * (1 + 2));
}

// A snapshot carries the keyboard with its recording, or only the
// recording's length for a host that keeps the keys itself; either way a
// flush after the load drops the same keys from it as one in the original.
TEST(Keyboard, ASnapshotsKeyboardFlushesAsTheOriginal) {
  Keyboard original;
  original.type("a");  // before the recording
  original.startRecording();
  original.type("b");
  original.type("c");
  EXPECT_EQ(original.poll(), "a");
  original.type("d");
  EXPECT_EQ(original.poll(), "b");
  original.type("e");
  ByteWriter whole;
  transfer(whole, std::as_const(original), true);
  ByteWriter lengthOnly;
  transfer(lengthOnly, std::as_const(original), false);

  Keyboard restored;
  ByteReader in(whole.bytes());
  transfer(in, restored, true);
  ASSERT_TRUE(in.done());
  Keyboard hosts;  // the host's keyboard, its recording gone on past the snapshot
  hosts.startRecording();
  for (const KeyEvent& key : KeyList{{1, "b"}, {1, "c"}, {2, "d"}, {3, "e"}, {9, "f"}}) {
    while (hosts.polls() + 1 < key.poll) hosts.poll();
    hosts.type(key.key);
  }
  ByteReader lengthIn(lengthOnly.bytes());
  transfer(lengthIn, hosts, false);
  ASSERT_TRUE(lengthIn.done());

  original.flush();
  restored.flush();
  hosts.flush();
  EXPECT_EQ(original.recording(), (KeyList{{1, "b"}}));
  EXPECT_EQ(restored.recording(), original.recording());
  EXPECT_EQ(hosts.recording(), original.recording());
}

// A run of random typing, polls and flushes, recorded, and then replayed with
// the same polls and flushes but no typing: every poll returns the same key.
TEST(Keyboard, AReplayOfARecordingReturnsTheSameKeys) {
  enum class Step { type, poll, flush };
  std::mt19937 random(7);
  std::vector<Step> steps;
  std::vector<std::string> typed;
  for (int i = 0; i < 20000; ++i) {
    const auto roll = random() % 100;
    steps.push_back(roll < 45 ? Step::type : roll < 97 ? Step::poll : Step::flush);
    if (steps.back() == Step::type) typed.push_back(std::string(1, static_cast<char>('a' + random() % 26)));
  }

  Keyboard live;
  live.startRecording();
  std::vector<std::string> liveKeys;
  std::size_t nextTyped = 0;
  for (const Step step : steps) {
    if (step == Step::type) live.type(typed[nextTyped++]);
    if (step == Step::poll) liveKeys.push_back(*live.poll());
    if (step == Step::flush) live.flush();
  }

  Keyboard replayed;
  replayed.replay(live.recording());
  std::vector<std::string> replayedKeys;
  for (const Step step : steps) {
    if (step == Step::poll) replayedKeys.push_back(*replayed.poll());
    if (step == Step::flush) replayed.flush();
  }
  EXPECT_EQ(replayedKeys, liveKeys);
}

}  // namespace
}  // namespace varlok
