#pragma once
// A watched game played faster: the game time the real-time pace sees, at
// 1, 4 or 16 times the game's own speed. Changing the speed changes only
// what comes after, so the pace goes on from where it stood.
#include "platform/game_time.hpp"

namespace varlok {

class PlaybackSpeed {
 public:
  // From game time `at` on, the game goes `times` as fast as real time.
  void set(int times, GameTime at) {
    base_ = paced(at);
    from_ = at;
    times_ = times;
  }
  int times() const { return times_; }
  // Game time `at` as the pace sees it.
  GameTime paced(GameTime at) const { return base_ + (at - from_) / times_; }

 private:
  int times_ = 1;
  GameTime from_ = 0;
  GameTime base_ = 0;
};

}  // namespace varlok
