#include <stdexcept>

#include "host/files/video/video_writer.hpp"

namespace varlok {

// A build without FFmpeg's libraries writes no videos; a run refuses --video
// before it starts.
bool writesVideo() { return false; }

class VideoWriter::Streams {};

VideoWriter::VideoWriter(int, bool, VideoKind, VideoSize, EncoderThreads) {
  throw std::runtime_error("this build writes no videos");
}
VideoWriter::~VideoWriter() = default;
void VideoWriter::addPicture(const Picture&) {}
void VideoWriter::addSound(std::span<const ToneSegment>, GameTime) {}
void VideoWriter::close() {}

}  // namespace varlok
