#pragma once
// The speaker's sound as samples: a square wave at each segment's frequency,
// band-limited so that high tones do not alias, silent where nothing sounds.
// The window's audio and the wav writer both render through it.
#include <concepts>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

#include "platform/game_time.hpp"
#include "platform/speaker.hpp"

namespace varlok {

// The rate the sound is rendered at: the WAV file's, and what the window asks
// of its audio device.
inline constexpr int soundRate = 44'100;

class SquareWave {
 public:
  explicit SquareWave(int sampleRate);

  // Appends the samples of game time [from, to): sample i of the run lies at
  // game time i x timerHz / sampleRate, so consecutive calls join without a
  // gap and long runs never drift. `segments` in time order, as the speaker
  // hands them over; where none covers a sample, or its hz is 0, it is silent.
  // A tone that starts from silence fades in over about a millisecond, and
  // fades out over the millisecond after it ends; a tone that follows another
  // goes on from its phase. So entries meet without clicks, and a tone keeps
  // its phase from one call to the next.
  void render(std::span<const ToneSegment> segments, GameTime from, GameTime to, std::vector<std::int16_t>& out);

  // What sounds and where the wave stands, as a saved state carries it
  // (platform/byte_stream.hpp), so that a state loaded sounds on as the
  // original did.
  template <class Archive, class Self>
  requires std::same_as<std::remove_const_t<Self>, SquareWave>
  friend void transfer(Archive& a, Self& s) { a(s.hz_), a(s.phase_), a(s.level_); }

 private:
  double next(int targetHz);
  double bandLimitedSquare() const;

  int sampleRate_;
  double cutoffHz_;
  double fadeStep_;
  std::vector<double> harmonicWeights_;  // 1/1, 1/3, 1/5 ... for the lowest tone allowed
  int hz_ = 0;                           // what sounds, or fades out
  double phase_ = 0.0;                   // in cycles, 0 <= phase < 1
  double level_ = 0.0;                   // the fade, 0 silent to 1 full
};

}  // namespace varlok
