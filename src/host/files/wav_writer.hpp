#pragma once
// Everything the speaker played, in game time, as a 16-bit mono PCM WAV file
// at 44,100 Hz, written through libsndfile as the run goes, so memory stays
// flat. The header's sizes are filled in on close: a file that passed 4 GiB
// (about 13.5 hours) is then RF64, the 64-bit form of WAV, and a smaller one
// plain WAV. Both need a file that can be sought back in, not a pipe.
#include <cstdint>
#include <span>
#include <vector>

#include "host/present/square_wave.hpp"
#include "platform/game_time.hpp"
#include "platform/speaker.hpp"

struct sf_private_tag;

namespace varlok {

class WavWriter {
 public:
  // Writes the header into `fd`, which stays open and the caller's. Throws
  // std::runtime_error with the system's reason when it cannot.
  explicit WavWriter(int fd);
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // The sound from the end of the last call up to game time `upTo`; the
  // segments as the speaker handed them over for that stretch. Throws
  // std::runtime_error with the system's reason when a write fails.
  void add(std::span<const ToneSegment> segments, GameTime upTo);
  // Fills in the header; throws std::runtime_error when it cannot.
  void close();

 private:
  sf_private_tag* file_ = nullptr;
  SquareWave wave_{soundRate};
  GameTime renderedUpTo_ = 0;
  std::vector<std::int16_t> samples_;
};

// Whether this build writes WAV files: it needs libsndfile.
bool writesWav();

}  // namespace varlok
