/*
 * Renders the speaker's tone segments to 16-bit samples and appends them to a file behind a
 * 44-byte header. The constructor writes that header with a data size of zero to hold its place,
 * add() appends samples and counts their bytes, and close() goes back to write the real sizes. A
 * null file_ means closed, after which add() and close() do nothing.
 */
#include "host/wav_writer.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace varlok {
namespace {

constexpr std::uint32_t headerBytes = 44;
constexpr std::uint16_t bytesPerSample = 2;

// The RIFF size field counts the file after its first 8 bytes, in 32 bits.
constexpr std::uint32_t mostDataBytes = (0xFFFF'FFFFu - (headerBytes - 8)) / bytesPerSample * bytesPerSample;

// Works by shifts, so the result does not depend on the host's byte order: 44100 (0xAC44) in 4
// bytes gives 44 AC 00 00.
void putLittleEndian(unsigned char* at, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace

WavWriter::WavWriter(const std::string& path) : path_(path), file_(std::fopen(path.c_str(), "wb")) {
  if (file_ == nullptr) fail();
  writeHeader(0);
}

WavWriter::~WavWriter() {
  // A run that unwinds without closing still leaves a playable file.
  try {
    close();
  } catch (const std::runtime_error&) {
  }
}

void WavWriter::add(std::span<const ToneSegment> segments, GameTime upTo) {
  if (file_ == nullptr || upTo <= renderedUpTo_) return;
  samples_.clear();
  wave_.render(segments, renderedUpTo_, upTo, samples_);
  renderedUpTo_ = upTo;
  // How many samples still fit under the size limit. At the limit this is 0 and nothing more is
  // written, though renderedUpTo_ still moves on.
  const std::size_t room = (mostDataBytes - dataBytes_) / bytesPerSample;
  const std::size_t count = std::min(samples_.size(), room);
  bytes_.resize(count * bytesPerSample);
  for (std::size_t i = 0; i < count; ++i) {
    putLittleEndian(&bytes_[i * bytesPerSample], static_cast<std::uint16_t>(samples_[i]), bytesPerSample);
  }
  if (std::fwrite(bytes_.data(), 1, bytes_.size(), file_) != bytes_.size()) fail();
  dataBytes_ += static_cast<std::uint32_t>(bytes_.size());
}

void WavWriter::close() {
  if (file_ == nullptr) return;
  if (std::fseek(file_, 0, SEEK_SET) != 0) fail();
  writeHeader(dataBytes_);
  std::FILE* file = file_;
  // Cleared before fclose, because the stream is gone even when fclose fails; the destructor's
  // close() then returns at once instead of closing it again.
  file_ = nullptr;
  if (std::fclose(file) != 0) fail();
}

void WavWriter::writeHeader(std::uint32_t dataBytes) {
  std::array<unsigned char, headerBytes> header{};
  const auto text = [&header](std::size_t at, const char* four) { std::memcpy(&header[at], four, 4); };
  text(0, "RIFF");
  // 36 plus the data: 1000 bytes of samples give 1036.
  putLittleEndian(&header[4], headerBytes - 8 + dataBytes, 4);
  text(8, "WAVE");
  text(12, "fmt ");
  putLittleEndian(&header[16], 16, 4);  // the size of the format chunk
  putLittleEndian(&header[20], 1, 2);   // PCM
  putLittleEndian(&header[22], 1, 2);   // mono
  putLittleEndian(&header[24], soundRate, 4);
  putLittleEndian(&header[28], soundRate * bytesPerSample, 4);  // bytes a second
  putLittleEndian(&header[32], bytesPerSample, 2);              // bytes a frame
  putLittleEndian(&header[34], 8 * bytesPerSample, 2);          // bits a sample
  text(36, "data");
  putLittleEndian(&header[40], dataBytes, 4);
  if (std::fwrite(header.data(), 1, header.size(), file_) != header.size()) fail();
}

void WavWriter::fail() const { throw std::runtime_error(path_ + ": " + std::strerror(errno)); }

}  // namespace varlok
