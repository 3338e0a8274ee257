#pragma once
// The file around the streams: FFmpeg's muxer for the kind of video, writing
// onto a descriptor the caller owns, and the packets of each encoder put in
// it in time order.
#include <cstdint>
#include <string>

#include "host/files/video/video_writer.hpp"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

namespace varlok::av {

class Container {
 public:
  Container(int fd, bool seekable, VideoKind kind);
  ~Container();
  Container(const Container&) = delete;
  Container& operator=(const Container&) = delete;

  // A stream for what `encoder` makes; before writeHeader. The encoder is
  // opened with the muxer's wishes (global headers) already set.
  AVStream* addStream(AVCodecContext* encoder);
  // Whether the muxer wants the codec's headers once, at the start.
  bool wantsGlobalHeader() const;
  void writeHeader();
  // Hands `frame` (nothing: the end) to `encoder` and writes every packet it
  // gives back into `stream`.
  void encode(AVCodecContext* encoder, AVFrame* frame, AVStream* stream);
  // The trailer, and every byte out to the descriptor.
  void finish();

 private:
  // The descriptor, and the system's errno of a write that failed there.
  struct Sink {
    int fd = -1;
    int error = 0;
  };

  Sink sink_;
  AVFormatContext* format_ = nullptr;
  AVPacket* packet_ = nullptr;
};

}  // namespace varlok::av
