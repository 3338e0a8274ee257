/*
 * Muxes encoded packets into a video file through FFmpeg, with callbacks that write to and seek in
 * the caller's descriptor. The calls have an order: streams are added, the header is written,
 * frames are encoded, and the trailer ends the file. The callbacks and the methods share the sink,
 * where the first failed write leaves its errno, so that the exception can carry the system's
 * reason.
 */
#include "host/files/video/container.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "host/files/video/av_check.hpp"

namespace varlok::av {
namespace {

// Large writes: the muxer hands its buffer over when it is full.
constexpr int bufferSize = 256 * 1024;

const char* muxerOf(VideoKind kind) {
  switch (kind) {
    case VideoKind::mkv:
      return "matroska";
    case VideoKind::mp4:
      return "mp4";
    case VideoKind::webm:
      return "webm";
  }
  return "matroska";
}

// The muxer's buffer goes out through here; libavformat 61 made it const.
#if LIBAVFORMAT_VERSION_MAJOR < 61
using MuxedBytes = std::uint8_t*;
#else
using MuxedBytes = const std::uint8_t*;
#endif

// A template because the sink's type is private to Container: the constructor may name it, a free
// function may not.
template <typename Sink>
int writeBytes(void* opaque, MuxedBytes bytes, int size) {
  auto& sink = *static_cast<Sink*>(opaque);
  int done = 0;
  // One write may take only part of the bytes, as on a pipe, so the loop goes on from where it
  // stopped.
  while (done < size) {
    const ssize_t put = ::write(sink.fd, bytes + done, static_cast<std::size_t>(size - done));
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) {
      if (sink.error == 0) sink.error = errno;
      return AVERROR(errno);
    }
    done += static_cast<int>(put);
  }
  return size;
}

template <typename Sink>
std::int64_t seekTo(void* opaque, std::int64_t offset, int whence) {
  const auto& sink = *static_cast<Sink*>(opaque);
  // A question about the file's size, not a move: the position has to stay where it is.
  if (whence == AVSEEK_SIZE) {
    struct stat status {};
    return fstat(sink.fd, &status) == 0 ? status.st_size : AVERROR(errno);
  }
  // AVSEEK_FORCE is FFmpeg's own flag within whence; lseek would not know it.
  const off_t at = lseek(sink.fd, offset, whence & ~AVSEEK_FORCE);
  return at < 0 ? AVERROR(errno) : at;
}

}  // namespace

Container::Container(int fd, bool seekable, VideoKind kind) : sink_{fd, 0} {
  // The libraries' own chatter (settings chosen, statistics at the end) would
  // fill standard error; their failures come back as errors all the same.
  av_log_set_level(AV_LOG_ERROR);
  check(avformat_alloc_output_context2(&format_, nullptr, muxerOf(kind), nullptr), "cannot start the video");
  auto* buffer = made(static_cast<unsigned char*>(av_malloc(bufferSize)), "the video's buffer");
  // The context keeps a pointer to sink_, so this object must stay at its address. Without a seek
  // callback the muxer treats the output as a stream it cannot go back in.
  format_->pb =
      avio_alloc_context(buffer, bufferSize, 1, &sink_, nullptr, writeBytes<Sink>, seekable ? seekTo<Sink> : nullptr);
  if (format_->pb == nullptr) {
    av_free(buffer);
    outOfMemory("the video's output");
  }
  packet_ = made(av_packet_alloc(), "a packet");
}

Container::~Container() {
  av_packet_free(&packet_);
  if (format_ != nullptr && format_->pb != nullptr) {
    // Freed through the context, as FFmpeg may have replaced the buffer first given; freeing the
    // context does not free it.
    av_freep(&format_->pb->buffer);
    avio_context_free(&format_->pb);
  }
  avformat_free_context(format_);
}

bool Container::wantsGlobalHeader() const { return (format_->oformat->flags & AVFMT_GLOBALHEADER) != 0; }

AVStream* Container::addStream(AVCodecContext* encoder) {
  AVStream* stream = made(avformat_new_stream(format_, nullptr), "a stream");
  check(avcodec_parameters_from_context(stream->codecpar, encoder), "cannot describe a stream");
  // Only a wish: writing the header may change the stream's time base, which is why encode
  // rescales every packet.
  stream->time_base = encoder->time_base;
  stream->sample_aspect_ratio = encoder->sample_aspect_ratio;
  return stream;
}

void Container::writeHeader() { check(avformat_write_header(format_, nullptr), "cannot write the video's header"); }

void Container::encode(AVCodecContext* encoder, AVFrame* frame, AVStream* stream) {
  check(avcodec_send_frame(encoder, frame), "cannot encode");
  for (;;) {
    const int got = avcodec_receive_packet(encoder, packet_);
    // EAGAIN means the encoder wants another frame first, EOF that it is drained after the null
    // frame.
    if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return;
    check(got, "cannot encode");
    // For example, time 3 in units of 1/60 s becomes 50 in a stream that counts milliseconds.
    av_packet_rescale_ts(packet_, encoder->time_base, stream->time_base);
    packet_->stream_index = stream->index;
    // Takes over the packet's data and leaves the packet blank, ready for the next round.
    const int written = av_interleaved_write_frame(format_, packet_);
    if (sink_.error != 0) throw std::runtime_error(std::strerror(sink_.error));
    check(written, "cannot write the video");
  }
}

void Container::finish() {
  const int written = av_write_trailer(format_);
  // The trailer may still sit in the buffer; a failure while flushing shows in the sink or in the
  // context's error, both looked at below.
  if (written >= 0) avio_flush(format_->pb);
  if (sink_.error != 0) throw std::runtime_error(std::strerror(sink_.error));
  check(written, "cannot write the video's end");
  check(format_->pb->error, "cannot write the video");
}

}  // namespace varlok::av
