#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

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
  EXPECT_EQ(keyboard.recording(), expected);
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
  EXPECT_EQ(keyboard.recording(), (std::vector<KeyEvent>{{1, "b"}, {3, "e"}}));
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
  replayed.replay(KeyList(live.recording()));
  std::vector<std::string> replayedKeys;
  for (const Step step : steps) {
    if (step == Step::poll) replayedKeys.push_back(*replayed.poll());
    if (step == Step::flush) replayed.flush();
  }
  EXPECT_EQ(replayedKeys, liveKeys);
}

}  // namespace
}  // namespace varlok
