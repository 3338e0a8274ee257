// Game time against real time, on a clock the test turns by hand.
#include <gtest/gtest.h>

#include "host/present/pace.hpp"

namespace varlok {
namespace {

using namespace std::chrono_literals;
using Clock = Pace::Clock;

const Clock::time_point start{};

TEST(Pace, EveryFrameIsDueFromTheOneAnchor) {
  Pace pace;
  EXPECT_EQ(pace.wakeAt(frameBoundary(1), start + 3ms), start + 3ms);  // the first frame anchors
  // A minute of frames, each seen late: the due times never slip.
  for (std::int64_t frame = 2; frame <= 3600; ++frame) {
    const Clock::time_point due = pace.wakeAt(frameBoundary(frame), pace.dueAt(frameBoundary(frame)) + 5ms);
    EXPECT_EQ(due, pace.dueAt(frameBoundary(frame)));
  }
  // 3599 frames after the first, 59.98333 s, to the nanosecond's rounding.
  const auto elapsed = pace.dueAt(frameBoundary(3600)) - (start + 3ms);
  EXPECT_NEAR(std::chrono::duration<double>(elapsed).count(), 3599.0 / 60.0, 1e-6);
}

TEST(Pace, HoursOfGameTimeDoNotOverflow) {
  Pace pace;
  pace.anchor(0, start);
  const GameTime tenHours = 10 * 3600 * timerHz;
  EXPECT_EQ(pace.dueAt(tenHours) - start, 36000s);
  EXPECT_EQ(pace.dueAt(tenHours + timerHz / 2) - start, 36000s + 500ms);
}

TEST(Pace, AStallGoesOnWithoutCatchingUp) {
  Pace pace;
  pace.anchor(0, start);
  const GameTime second = timerHz;
  // Behind by a little: made up by not sleeping.
  EXPECT_EQ(pace.wakeAt(second, start + 1s + 200ms), start + 1s);
  // Behind by more: game time goes on from here.
  EXPECT_EQ(pace.wakeAt(second, start + 1s + 300ms), start + 1s + 300ms);
  EXPECT_EQ(pace.dueAt(2 * second), start + 2s + 300ms);
}

TEST(Pace, ReanchoringResumesWhereTheGameStood) {
  Pace pace;
  pace.anchor(0, start);
  // Frozen at game time 5 s for a minute of real time.
  pace.anchor(5 * timerHz, start + 65s);
  EXPECT_EQ(pace.dueAt(6 * timerHz), start + 66s);
}

}  // namespace
}  // namespace varlok
