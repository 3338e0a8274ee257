/*
 * Ties a picture encoder, a sound encoder and the container both write through into one video.
 * Sound drives the clock: addSound renders tone segments into samples from the last end to the new
 * one and moves that end on, while addPicture only passes its picture along. close must come last,
 * since it drains the encoders.
 */
#include "host/files/video/video_writer.hpp"

#include <stdexcept>

#include "host/files/video/container.hpp"
#include "host/files/video/picture_stream.hpp"
#include "host/files/video/sound_stream.hpp"

namespace varlok {

bool writesVideo() { return true; }

// Made in this order, the container first; the header goes out once both
// streams are in it.
class VideoWriter::Streams {
 public:
  Streams(int fd, bool seekable, VideoKind kind, VideoSize size, EncoderThreads threads)
      : container(fd, seekable, kind), picture(container, kind, size, threads), sound(container, kind, threads) {
    container.writeHeader();
  }

  av::Container container;
  av::PictureStream picture;
  av::SoundStream sound;
};

VideoWriter::VideoWriter(int fd, bool seekable, VideoKind kind, VideoSize size, EncoderThreads threads) {
  // Checked before Streams exists, so a refused pipe gets no header bytes.
  if (kind == VideoKind::mp4 && !seekable) {
    throw std::runtime_error("an .mp4 file is completed at its start: name a file, not a pipe");
  }
  streams_ = std::make_unique<Streams>(fd, seekable, kind, size, threads);
}

VideoWriter::~VideoWriter() = default;

void VideoWriter::addPicture(const Picture& picture) {
  streams_->picture.add(picture);
  ++pictures_;
}

void VideoWriter::addSound(std::span<const ToneSegment> segments, GameTime upTo) {
  // A repeated or earlier time adds nothing and leaves the wave's state alone.
  if (upTo <= soundUpTo_) return;
  samples_.clear();
  wave_.render(segments, soundUpTo_, upTo, samples_);
  soundUpTo_ = upTo;
  streams_->sound.add(samples_);
}

void VideoWriter::close() {
  // Both streams hand over what they still hold before the container is completed.
  streams_->picture.finish();
  streams_->sound.finish();
  streams_->container.finish();
}

}  // namespace varlok
