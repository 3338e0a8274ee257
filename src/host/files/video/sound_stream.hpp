#pragma once
// The sound track: the speaker's samples (16-bit mono at 44,100 Hz) in the
// encoder's own form (for Opus resampled to 48 kHz), cut into the pieces the
// encoder takes, each stamped with its first sample's place.
#include <cstdint>
#include <span>

#include "host/files/video/video_writer.hpp"

struct AVAudioFifo;
struct AVCodecContext;
struct AVFrame;
struct AVStream;
struct SwrContext;

namespace varlok::av {

class Container;

class SoundStream {
 public:
  SoundStream(Container& container, VideoKind kind, EncoderThreads threads);
  ~SoundStream();
  SoundStream(const SoundStream&) = delete;
  SoundStream& operator=(const SoundStream&) = delete;

  void add(std::span<const std::int16_t> samples);
  // The last short piece, and everything the encoder still holds.
  void finish();

 private:
  void convert(const std::int16_t* samples, int count);
  // Encodes whole pieces while there are; with `last` the rest as well.
  void encodePieces(bool last);

  Container& container_;
  AVCodecContext* encoder_ = nullptr;
  AVStream* stream_ = nullptr;
  SwrContext* converter_ = nullptr;
  AVAudioFifo* waiting_ = nullptr;
  AVFrame* piece_ = nullptr;
  std::uint8_t** converted_ = nullptr;
  int convertedRoom_ = 0;
  std::int64_t next_ = 0;  // in the encoder's samples
};

}  // namespace varlok::av
