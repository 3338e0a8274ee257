/*
 * Encodes pictures as the video track. The constructor sets up the encoder, opens it, adds its
 * stream to the container and allocates one frame that is used again and again. Each added picture
 * is copied or converted into that frame, stamped with the next number and handed to the
 * container, which writes the packets. The container has to outlive this object, its header must
 * be written before the first picture, and finishing drains the encoder.
 */
#include "host/files/video/picture_stream.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "host/files/video/av_check.hpp"
#include "host/files/video/container.hpp"
#include "host/present/scaler.hpp"
#include "platform/game_time.hpp"

namespace varlok::av {
namespace {

// A Picture's 0xRRGGBB values lie in memory as B, G, R, 0.
static_assert(std::endian::native == std::endian::little, "pictures are taken as bgr0 bytes");

const AVCodec* encoderFor(VideoKind kind) {
  // The last choice, for .mkv, is FFV1, a lossless codec, so the RGB pixels survive exactly.
  const char* name = kind == VideoKind::mp4 ? "libx264" : kind == VideoKind::webm ? "libvpx-vp9" : "ffv1";
  const AVCodec* codec = avcodec_find_encoder_by_name(name);
  if (codec == nullptr) throw std::runtime_error(std::string("this FFmpeg has no ") + name + " encoder");
  return codec;
}

// Reaches the codec's private options, which are read when the encoder opens, so calls belong
// before avcodec_open2. The option's name doubles as the error text.
void set(AVCodecContext* encoder, const char* option, const char* value) {
  check(av_opt_set(encoder->priv_data, option, value, 0), option);
}

}  // namespace

PictureStream::PictureStream(Container& container, VideoKind kind, VideoSize size, EncoderThreads threads)
    : container_(container) {
  const AVCodec* codec = encoderFor(kind);
  encoder_ = made(avcodec_alloc_context3(codec), "the picture encoder");
  encoder_->time_base = AVRational{1, framesPerSecond};
  encoder_->framerate = AVRational{framesPerSecond, 1};
  // 0 leaves the number of threads to FFmpeg.
  encoder_->thread_count = threads == EncoderThreads::one ? 1 : 0;
  if (kind == VideoKind::mkv) {
    // The screen's pixels as they are; each 1.2 times as tall as wide.
    encoder_->width = Screen::width;
    encoder_->height = Screen::height;
    encoder_->pix_fmt = AV_PIX_FMT_BGR0;
    encoder_->sample_aspect_ratio = AVRational{5, 6};
    encoder_->colorspace = AVCOL_SPC_RGB;
    encoder_->color_range = AVCOL_RANGE_JPEG;
  } else {
    encoder_->width = size.width;
    encoder_->height = size.height;
    encoder_->pix_fmt = AV_PIX_FMT_YUV420P;
    encoder_->sample_aspect_ratio = AVRational{1, 1};
    encoder_->colorspace = AVCOL_SPC_BT709;
    encoder_->color_primaries = AVCOL_PRI_BT709;
    encoder_->color_trc = AVCOL_TRC_BT709;
    // Limited range: luma runs from 16 to 235. The converter below must be told the same, or
    // players show wrong contrast.
    encoder_->color_range = AVCOL_RANGE_MPEG;
    if (kind == VideoKind::mp4) {
      set(encoder_, "preset", "superfast");
      set(encoder_, "tune", "zerolatency");
      set(encoder_, "crf", "18");
    } else {
      // With no target bit rate, the crf set below makes VP9 aim at constant quality.
      encoder_->bit_rate = 0;
      set(encoder_, "deadline", "realtime");
      set(encoder_, "cpu-used", "8");
      set(encoder_, "tune-content", "screen");
      set(encoder_, "row-mt", "0");
      set(encoder_, "lag-in-frames", "0");
      set(encoder_, "crf", "24");
    }
    // Each pixel keeps the colour of the one screen pixel under it: no
    // blending on the way to video colours either.
    converter_ =
        made(sws_getContext(size.width, size.height, AV_PIX_FMT_BGR0, size.width, size.height, AV_PIX_FMT_YUV420P,
                            SWS_POINT | SWS_FULL_CHR_H_INP | SWS_ACCURATE_RND, nullptr, nullptr, nullptr),
             "the colour converter");
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    // The first 1 marks the RGB source as full range, the 0 after the second table marks the
    // output as limited. Brightness stays at 0, and 1 << 16 is a factor of 1.0 for contrast and
    // saturation.
    check(sws_setColorspaceDetails(converter_, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16), "the colour converter");
    scaled_.resize(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height));
  }
  // Has to be set before the encoder opens, as it decides where the codec's headers go; the stream
  // is added afterwards to copy the opened encoder's parameters.
  if (container_.wantsGlobalHeader()) encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  check(avcodec_open2(encoder_, codec, nullptr), "cannot open the picture encoder");
  stream_ = container_.addStream(encoder_);
  stream_->avg_frame_rate = encoder_->framerate;

  frame_ = made(av_frame_alloc(), "a picture");
  frame_->format = encoder_->pix_fmt;
  frame_->width = encoder_->width;
  frame_->height = encoder_->height;
  check(av_frame_get_buffer(frame_, 0), "a picture");
}

PictureStream::~PictureStream() {
  sws_freeContext(converter_);
  av_frame_free(&frame_);
  avcodec_free_context(&encoder_);
}

// Before the first picture frame_ holds nothing, so next_ > 0 guards the comparison: a picture
// equal to the initial *last_ must still be converted.
void PictureStream::add(const Picture& picture) {
  // Most frames show what the last one showed: the frame made for it serves
  // again, unless the encoder kept it.
  const bool again = next_ > 0 && picture == *last_ && av_frame_is_writable(frame_) != 0;
  if (!again) convert(picture);
  // Set for repeated pictures too. The unit is 1/60 s, so number 90 is shown at 1.5 seconds.
  frame_->pts = next_++;
  container_.encode(encoder_, frame_, stream_);
}

void PictureStream::convert(const Picture& picture) {
  *last_ = picture;
  // The encoder may still hold the last one.
  check(av_frame_make_writable(frame_), "a picture");
  // No converter means .mkv, whose frame has the screen's own size and byte order.
  if (converter_ == nullptr) {
    const auto* rows = reinterpret_cast<const std::uint8_t*>(picture.data());
    constexpr std::size_t rowBytes = Screen::width * sizeof(Rgb);
    for (int y = 0; y < Screen::height; ++y) {
      // Copied row by row because FFmpeg may pad its rows: linesize can be more than the 320 * 4 =
      // 1280 bytes of a screen row.
      std::memcpy(frame_->data[0] + static_cast<std::ptrdiff_t>(y) * frame_->linesize[0], rows + y * rowBytes,
                  rowBytes);
    }
  } else {
    // Scaling comes first and gives the video's full size, so the converter changes colours and
    // leaves the size alone.
    scalePicture(picture, encoder_->width, encoder_->height, scaled_);
    const std::uint8_t* source[] = {reinterpret_cast<const std::uint8_t*>(scaled_.data())};
    const int sourceStride[] = {encoder_->width * static_cast<int>(sizeof(Rgb))};
    check(sws_scale(converter_, source, sourceStride, 0, encoder_->height, frame_->data, frame_->linesize),
          "cannot convert a picture");
  }
}

// The null frame puts the encoder into draining; no picture can be added after it.
void PictureStream::finish() { container_.encode(encoder_, nullptr, stream_); }

}  // namespace varlok::av
