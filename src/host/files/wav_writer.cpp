#include "host/files/wav_writer.hpp"

#include <sndfile.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace varlok {
namespace {

// What went wrong: the system's reason where there is one, else the library's.
[[noreturn]] void fail(SNDFILE* file) {
  throw std::runtime_error(errno != 0 ? std::strerror(errno) : sf_strerror(file));
}

}  // namespace

bool writesWav() { return true; }

WavWriter::WavWriter(int fd) {
  SF_INFO format{};
  format.samplerate = soundRate;
  format.channels = 1;
  format.format = SF_FORMAT_RF64 | SF_FORMAT_PCM_16;
  errno = 0;
  file_ = sf_open_fd(fd, SFM_WRITE, &format, SF_FALSE);
  if (file_ == nullptr) fail(nullptr);
  // RF64 only where plain WAV cannot say the size.
  sf_command(file_, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
}

WavWriter::~WavWriter() {
  if (file_ != nullptr) sf_close(file_);
}

void WavWriter::add(std::span<const ToneSegment> segments, GameTime upTo) {
  if (upTo <= renderedUpTo_) return;
  samples_.clear();
  wave_.render(segments, renderedUpTo_, upTo, samples_);
  renderedUpTo_ = upTo;
  const auto count = static_cast<sf_count_t>(samples_.size());
  errno = 0;
  if (sf_write_short(file_, samples_.data(), count) != count) fail(file_);
}

void WavWriter::close() {
  // The header is written here, where its failure shows; sf_close writes it
  // again, the same, and would not say.
  errno = 0;
  sf_command(file_, SFC_UPDATE_HEADER_NOW, nullptr, 0);
  if (sf_error(file_) != SF_ERR_NO_ERROR) fail(file_);
  SNDFILE* file = file_;
  file_ = nullptr;
  if (const int error = sf_close(file); error != SF_ERR_NO_ERROR) throw std::runtime_error(sf_error_number(error));
}

}  // namespace varlok
