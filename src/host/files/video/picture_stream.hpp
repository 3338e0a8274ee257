#pragma once
// The picture track: each picture of the screen encoded as the next frame,
// 60 a second. .mkv keeps the screen's own RGB pixels, marked 5:6; .mp4 and
// .webm show it at the 4:3 shape through the host's scaler, in BT.709 video
// colours.
#include <cstdint>
#include <memory>
#include <vector>

#include "host/files/video/video_writer.hpp"
#include "host/present/colours.hpp"

struct AVCodecContext;
struct AVFrame;
struct AVStream;
struct SwsContext;

namespace varlok::av {

class Container;

class PictureStream {
 public:
  PictureStream(Container& container, VideoKind kind, VideoSize size, EncoderThreads threads);
  ~PictureStream();
  PictureStream(const PictureStream&) = delete;
  PictureStream& operator=(const PictureStream&) = delete;

  void add(const Picture& picture);
  // Everything the encoder still holds.
  void finish();

 private:
  // The picture into frame_, in the encoder's form.
  void convert(const Picture& picture);

  Container& container_;
  AVCodecContext* encoder_ = nullptr;
  AVStream* stream_ = nullptr;
  AVFrame* frame_ = nullptr;
  SwsContext* converter_ = nullptr;  // none for .mkv
  std::vector<Rgb> scaled_;
  std::unique_ptr<Picture> last_ = std::make_unique<Picture>();  // what frame_ shows
  std::int64_t next_ = 0;
};

}  // namespace varlok::av
