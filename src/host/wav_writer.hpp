#pragma once
// Everything the speaker played, in game time, as a 16-bit mono PCM wav file
// at 44,100 Hz. Written as the run goes, so memory stays flat; the header's
// sizes are filled in on close. A wav file cannot describe more than 4 GiB of
// samples (about 13.5 hours): anything after that is left out.
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "host/square_wave.hpp"
#include "platform/game_time.hpp"
#include "platform/speaker.hpp"

namespace varlok {

class WavWriter {
 public:
  // Throws std::runtime_error ("PATH: reason") when the file cannot be made.
  explicit WavWriter(const std::string& path);
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // The sound from the end of the last call up to game time `upTo`; the
  // segments as the speaker handed them over for that stretch.
  void add(std::span<const ToneSegment> segments, GameTime upTo);
  // Fills in the header and closes the file; throws std::runtime_error when
  // the file could not be written.
  void close();

 private:
  void writeHeader(std::uint32_t dataBytes);
  [[noreturn]] void fail() const;

  std::string path_;
  std::FILE* file_ = nullptr;
  SquareWave wave_{soundRate};
  GameTime renderedUpTo_ = 0;
  std::uint32_t dataBytes_ = 0;
  std::vector<std::int16_t> samples_;
  std::vector<unsigned char> bytes_;
};

}  // namespace varlok
