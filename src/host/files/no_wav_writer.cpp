#include <stdexcept>

#include "host/files/wav_writer.hpp"

namespace varlok {

// A build without libsndfile (the browser's) writes no WAV files; a run
// refuses --wav before it starts.
bool writesWav() { return false; }

WavWriter::WavWriter(int) { throw std::runtime_error("this build writes no WAV files"); }
WavWriter::~WavWriter() = default;
void WavWriter::add(std::span<const ToneSegment>, GameTime) {}
void WavWriter::close() {}

}  // namespace varlok
