#pragma once
// Game time follows real time: at each frame boundary the window sleeps
// until the real time that the boundary is due. The due time is always
// counted from one anchor, so small lateness never accumulates into drift.
// The anchor moves only when game time must not catch up: at the start,
// after a freeze, and after a stall too long to make up without a burst.
#include <chrono>

#include "platform/game_time.hpp"

namespace varlok {

class Pace {
 public:
  using Clock = std::chrono::steady_clock;

  // A run that falls this far behind (the process was stopped, the machine
  // was busy) goes on from where it is instead of racing to catch up.
  static constexpr std::chrono::milliseconds longestCatchUp{250};

  // Game time `game` is due at real time `real`; later game time in step.
  void anchor(GameTime game, Clock::time_point real);

  // The real time at which game time `game` is due.
  Clock::time_point dueAt(GameTime game) const;

  // The real time to sleep until for game time `game`, seen at real time
  // `real`: its due time, or `real` itself (re-anchored there) when the run
  // is more than longestCatchUp behind or nothing is anchored yet.
  Clock::time_point wakeAt(GameTime game, Clock::time_point real);

 private:
  bool anchored_ = false;
  GameTime anchorGame_ = 0;
  Clock::time_point anchorReal_;
};

}  // namespace varlok
