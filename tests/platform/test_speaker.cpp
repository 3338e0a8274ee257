/*
 * Checks the speaker's queue on its own and then through the machine that feeds it. Entries are
 * queued at a given time, takeSounded() hands out what has sounded up to a later time, and
 * readyAt() tells when a caller may go on. Pieces already taken are not handed out again, so the
 * order of calls matters. The machine tests let time pass by playing and by delay(), then gather
 * the sound from the frames.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/costs.hpp"
#include "platform/machine.hpp"
#include "platform/speaker.hpp"

namespace varlok {
namespace {

constexpr GameTime unit = speakerUnit;

// Fills the speaker's queue with `count` entries of `units` each at time 0.
Speaker queuedSpeaker(int count, int units) {
  Speaker speaker;
  // Each entry gets its own pitch, 1000, 1001 and so on, so a segment shows which entry it came
  // from.
  for (int i = 0; i < count; ++i) speaker.queue(0, {1000 + i, units});
  return speaker;
}

// The first two entries run for 7 + 1 units from time 100. The third arrives 12 units after they
// end and starts at its own queueing time. A queued silence gives a segment of 0 Hz; the idle gap
// gives none.
TEST(Speaker, EntriesFollowOneAnotherOrStartAtOnceWhenIdle) {
  Speaker speaker;
  speaker.queue(100, {440, 7});
  speaker.queue(150, {0, 1});
  speaker.queue(100 + 20 * unit, {880, 2});  // after the first two have ended
  std::vector<ToneSegment> sounded;
  speaker.takeSounded(100 + 30 * unit, sounded);
  EXPECT_EQ(sounded, (std::vector<ToneSegment>{{100, 100 + 7 * unit, 440},
                                               {100 + 7 * unit, 100 + 8 * unit, 0},
                                               {100 + 20 * unit, 100 + 22 * unit, 880}}));
}

// Three entries of 40 units must come back as 120 units in all, each piece starting where the one
// before it ended, however the frames cut them.
TEST(Speaker, TakenPiecesCoverEachEntryOnceAcrossFrames) {
  Speaker speaker = queuedSpeaker(3, 40);
  std::vector<ToneSegment> sounded;
  for (int frame = 1; frame <= 20; ++frame) speaker.takeSounded(frameBoundary(frame), sounded);
  GameTime covered = 0;
  for (std::size_t i = 0; i < sounded.size(); ++i) {
    covered += sounded[i].end - sounded[i].start;
    if (i > 0) {
      EXPECT_EQ(sounded[i].start, sounded[i - 1].end);
    }
  }
  EXPECT_EQ(covered, 3 * 40 * unit);
  EXPECT_GT(sounded.size(), 3u);  // the entries were split at frame boundaries
  EXPECT_EQ(speaker.queued(frameBoundary(20)), 0u);
  sounded.clear();
  speaker.takeSounded(frameBoundary(21), sounded);
  EXPECT_TRUE(sounded.empty());
}

// The sounding entry counts among the 256 places. At exactly 10 units the first entry has ended,
// so the count is back to 255 and the caller need not wait.
TEST(Speaker, BackgroundCallerWaitsOnlyForAFreePlace) {
  Speaker speaker = queuedSpeaker(255, 10);
  EXPECT_EQ(speaker.readyAt(0, true), 0);
  speaker.queue(0, {2000, 10});
  EXPECT_EQ(speaker.queued(0), 256u);
  // Full: a place frees when the sounding entry ends.
  EXPECT_EQ(speaker.readyAt(0, true), 10 * unit);
  EXPECT_EQ(speaker.readyAt(5 * unit, true), 10 * unit);
  EXPECT_EQ(speaker.readyAt(10 * unit, true), 10 * unit);
  EXPECT_EQ(speaker.queued(10 * unit), 255u);
}

TEST(Speaker, ForegroundCallerWaitsForEverythingQueued) {
  Speaker speaker = queuedSpeaker(3, 10);
  EXPECT_EQ(speaker.readyAt(0, false), 30 * unit);
  EXPECT_EQ(speaker.idleAt(0), 30 * unit);
  EXPECT_EQ(speaker.readyAt(31 * unit, false), 31 * unit);
  EXPECT_EQ(speaker.idleAt(31 * unit), 31 * unit);
}

// Time 15 falls halfway through the second entry: its first 5 units can still be taken, and the
// third entry is never heard.
TEST(Speaker, StopCutsTheSoundingEntryAndDropsTheWaitingOnes) {
  Speaker speaker = queuedSpeaker(3, 10);
  speaker.stop(15 * unit);
  EXPECT_EQ(speaker.queued(15 * unit), 0u);
  EXPECT_EQ(speaker.idleAt(15 * unit), 15 * unit);
  std::vector<ToneSegment> sounded;
  speaker.takeSounded(100 * unit, sounded);
  EXPECT_EQ(sounded, (std::vector<ToneSegment>{{0, 10 * unit, 1000}, {10 * unit, 15 * unit, 1001}}));
}

// Everything the machine played, from its frames and the rest after them.
std::vector<ToneSegment> heardFrom(Machine& machine) {
  std::vector<ToneSegment> heard;
  // Kept frames come before the last one so that the segments stay in time order; callers read the
  // start and end of the sound from front() and back().
  for (const Frame& frame : machine.takeFrames()) heard.insert(heard.end(), frame.sound.begin(), frame.sound.end());
  const Frame last = machine.lastFrame();
  heard.insert(heard.end(), last.sound.begin(), last.sound.end());
  return heard;
}

TEST(MachineSound, BackgroundNotesReturnAtOnceInTheOctaveLeftBefore) {
  Machine machine;
  machine.keepFrames(FramesKept::sound);
  machine.playTune("O2");
  machine.playTune("mb l64 t255");
  const GameTime before = machine.now();
  machine.playTune("A B C");
  EXPECT_EQ(machine.now() - before, cost::operation);
  machine.delay(10'000);
  const std::vector<ToneSegment> heard = heardFrom(machine);
  std::vector<int> heardHz;
  // A note may be split between frames, so neighbouring segments of equal pitch count as one.
  for (const ToneSegment& segment : heard) {
    if (heardHz.empty() || heardHz.back() != segment.hz) heardHz.push_back(segment.hz);
  }
  EXPECT_EQ(heardHz, (std::vector<int>{440, 0, 494, 0, 262, 0}));
  EXPECT_EQ(heard.back().end - heard.front().start, 3 * 8 * unit);
}

TEST(MachineSound, ForegroundTonesWaitForEachOtherAndTheLastStillSounds) {
  Machine machine;
  machine.keepFrames(FramesKept::sound);
  const GameTime before = machine.now();
  for (int i = 0; i < 100; ++i) machine.playTone(1000, 0.1f);  // 3 units each
  const GameTime returned = machine.now();
  // 99 waits of 3 units (about 1.7164 ms each): about half a second. The
  // charge of each call passes while the tone before it sounds.
  EXPECT_EQ(returned - before, cost::operation + 99 * 3 * unit);
  EXPECT_NEAR(static_cast<double>(returned - before) / timerHz, 0.51, 0.01);
  machine.delay(1000);
  const std::vector<ToneSegment> heard = heardFrom(machine);
  GameTime sounded = 0;
  for (const ToneSegment& segment : heard) sounded += segment.end - segment.start;
  EXPECT_EQ(sounded, 100 * 3 * unit);
  EXPECT_EQ(heard.back().end, returned + 3 * unit);
}

TEST(MachineSound, AFullBackgroundQueueMakesTheCallerWait) {
  Machine machine;
  machine.playTune("MB");
  // The first call's charge passes before its tone starts. The 255 further charges fit within that
  // tone's 32 units, so no place has freed when the 257th call comes.
  const GameTime firstStart = machine.now() + cost::operation;
  for (int i = 0; i < 256; ++i) machine.playTone(1000, 1.0f);  // 32 units each
  EXPECT_EQ(machine.now() - firstStart, 255 * cost::operation);
  // The 257th waits until the first tone has ended.
  machine.playTone(1000, 1.0f);
  EXPECT_EQ(machine.now(), firstStart + 32 * unit);
}

// In background mode the ten long tones are still queued when the tone of length 0 arrives. Even
// after a long delay the last sound ends at that call, so the waiting tones are gone too.
TEST(MachineSound, AToneOfNoLengthSilencesTheSpeaker) {
  Machine machine;
  machine.keepFrames(FramesKept::sound);
  machine.playTune("MB");
  for (int i = 0; i < 10; ++i) machine.playTone(1000, 1.0f);
  machine.delay(100);
  const GameTime stoppedAt = machine.now() + cost::operation;
  machine.playTone(1000, 0.0f);
  machine.delay(100'000);
  const std::vector<ToneSegment> heard = heardFrom(machine);
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.back().end, stoppedAt);
}

}  // namespace
}  // namespace varlok
