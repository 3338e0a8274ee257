#pragma once
// The speaker queue, counted down in game time. In background mode it holds
// 256 entries and the caller goes on at once unless it is full; in foreground
// mode it holds one, and the caller first waits for every earlier entry. The
// Machine advances game time to `readyAt` before calling `queue`, so waits pass
// through frame boundaries like any other time.
#include <concepts>
#include <cstddef>
#include <deque>
#include <type_traits>
#include <vector>

#include "platform/game_time.hpp"
#include "platform/tune.hpp"

namespace varlok {

// A stretch of game time during which the speaker played one frequency
// (0: silence).
struct ToneSegment {
  GameTime start = 0;
  GameTime end = 0;
  int hz = 0;
  bool operator==(const ToneSegment&) const = default;
};

template <class Archive, class Segment>
requires std::same_as<std::remove_const_t<Segment>, ToneSegment>
void transfer(Archive& a, Segment& s) { a(s.start), a(s.end), a(s.hz); }

class Speaker {
 public:
  static constexpr std::size_t backgroundCapacity = 256;

  // The earliest game time at which an entry may be queued in this mode.
  GameTime readyAt(GameTime now, bool background) const;
  // Appends an entry at `now` (which must be >= readyAt): it starts when the
  // entry before it ends, or at once when the speaker is idle.
  void queue(GameTime now, const SoundEntry& entry);
  // A tone of 0 units: the sound stops at once and the queue is emptied.
  void stop(GameTime now);
  // Entries still sounding or waiting at `now`.
  std::size_t queued(GameTime now) const;
  // The game time at which everything queued will have sounded.
  GameTime idleAt(GameTime now) const;

  // Moves everything that sounded before `upTo` into `out`, in order, clipped
  // to the time not taken before. The silence entries of notes are listed
  // with hz 0; the time between entries, when nothing was queued, is not.
  void takeSounded(GameTime upTo, std::vector<ToneSegment>& out);

  template <class Archive, class Self>
  requires std::same_as<std::remove_const_t<Self>, Speaker>
  friend void transfer(Archive& a, Self& s) { a(s.entries_), a(s.takenUpTo_); }

 private:
  std::deque<ToneSegment> entries_;  // scheduled, in order; [0] may be partly taken
  GameTime takenUpTo_ = 0;
};

}  // namespace varlok
