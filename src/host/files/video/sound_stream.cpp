/*
 * Encodes mono 16-bit samples as the sound track. Samples pass through a resampler into the
 * encoder's format and rate, wait in a queue, and leave it in pieces of the length the encoder
 * takes, which the container encodes and writes. Whatever is too short for a piece stays queued
 * until more sound comes. Finishing empties the resampler, the queue and the encoder in that
 * order, since each feeds the next.
 */
#include "host/files/video/sound_stream.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <stdexcept>
#include <string>

#include "host/files/video/av_check.hpp"
#include "host/files/video/container.hpp"
#include "host/present/square_wave.hpp"

namespace varlok::av {
namespace {

struct SoundCodec {
  const char* name;
  AVSampleFormat format;
  int rate;
  std::int64_t bitRate;  // 0 for lossless
};

// The rate and format chosen here also set up the resampler and the queue, so a change needs no
// other edit as long as the encoder accepts both.
SoundCodec soundCodecOf(VideoKind kind) {
  switch (kind) {
    case VideoKind::mp4:
      return {"aac", AV_SAMPLE_FMT_FLTP, soundRate, 128'000};
    case VideoKind::webm:
      // Opus takes 48 kHz and no other rate of ours.
      return {"libopus", AV_SAMPLE_FMT_S16, 48'000, 96'000};
    case VideoKind::mkv:
      break;
  }
  return {"flac", AV_SAMPLE_FMT_S16, soundRate, 0};
}

// Where the encoder takes any length, pieces of this many samples.
constexpr int anyLengthPiece = 1024;

}  // namespace

SoundStream::SoundStream(Container& container, VideoKind kind, EncoderThreads threads) : container_(container) {
  const SoundCodec wanted = soundCodecOf(kind);
  const AVCodec* codec = avcodec_find_encoder_by_name(wanted.name);
  if (codec == nullptr) throw std::runtime_error(std::string("this FFmpeg has no ") + wanted.name + " encoder");
  encoder_ = made(avcodec_alloc_context3(codec), "the sound encoder");
  encoder_->sample_fmt = wanted.format;
  encoder_->sample_rate = wanted.rate;
  encoder_->bit_rate = wanted.bitRate;
  // One tick is one sample, which lets encodePieces count time in samples.
  encoder_->time_base = AVRational{1, wanted.rate};
  encoder_->thread_count = threads == EncoderThreads::one ? 1 : 0;
  av_channel_layout_default(&encoder_->ch_layout, 1);
  if (container_.wantsGlobalHeader()) encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  check(avcodec_open2(encoder_, codec, nullptr), "cannot open the sound encoder");
  stream_ = container_.addStream(encoder_);

  AVChannelLayout mono{};
  av_channel_layout_default(&mono, 1);
  check(swr_alloc_set_opts2(&converter_, &mono, wanted.format, wanted.rate, &mono, AV_SAMPLE_FMT_S16, soundRate, 0,
                            nullptr),
        "the sound converter");
  check(swr_init(converter_), "the sound converter");
  // Room for 4096 samples to begin with; the queue grows by itself when more is written.
  waiting_ = made(av_audio_fifo_alloc(wanted.format, 1, 4 * anyLengthPiece), "the sound's queue");
  piece_ = made(av_frame_alloc(), "a piece of sound");
}

SoundStream::~SoundStream() {
  // FFmpeg allocates the samples and the array of pointers to them separately: the samples go
  // first, while the array can still be read.
  if (converted_ != nullptr) av_freep(&converted_[0]);
  av_freep(&converted_);
  av_frame_free(&piece_);
  av_audio_fifo_free(waiting_);
  swr_free(&converter_);
  avcodec_free_context(&encoder_);
}

void SoundStream::add(std::span<const std::int16_t> samples) {
  // An empty span may have a null pointer, which convert would take as the end of the sound.
  if (samples.empty()) return;
  convert(samples.data(), static_cast<int>(samples.size()));
  encodePieces(false);
}

void SoundStream::convert(const std::int16_t* samples, int count) {
  // An upper bound that counts what the resampler still holds from earlier calls, so the output
  // cannot overrun the buffer.
  const int room = swr_get_out_samples(converter_, count);
  check(room, "cannot convert the sound");
  // The buffer only grows, and is used again for calls that need no more room.
  if (room > convertedRoom_) {
    if (converted_ != nullptr) av_freep(&converted_[0]);
    av_freep(&converted_);
    check(av_samples_alloc_array_and_samples(&converted_, nullptr, 1, room, encoder_->sample_fmt, 0),
          "cannot convert the sound");
    convertedRoom_ = room;
  }
  const auto* input = reinterpret_cast<const std::uint8_t*>(samples);
  // Null input tells the resampler to give out its remaining samples.
  const int got = check(swr_convert(converter_, converted_, room, samples == nullptr ? nullptr : &input, count),
                        "cannot convert the sound");
  if (got > 0 && av_audio_fifo_write(waiting_, reinterpret_cast<void**>(converted_), got) < got) {
    outOfMemory("the sound's queue");
  }
}

// Takes whole pieces from the queue, and with last set also the remainder. With pieces of 1024 and
// 2500 samples waiting, two pieces go out and 452 samples stay, or form a third piece when last is
// set.
void SoundStream::encodePieces(bool last) {
  const bool anyLength = (encoder_->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) != 0;
  // An encoder that takes any length, or names none, gets our own piece length.
  const int pieceLength = encoder_->frame_size > 0 && !anyLength ? encoder_->frame_size : anyLengthPiece;
  const bool shortLast = anyLength || (encoder_->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0;
  while (av_audio_fifo_size(waiting_) >= pieceLength || (last && av_audio_fifo_size(waiting_) > 0)) {
    const int length = std::min(pieceLength, av_audio_fifo_size(waiting_));
    // The encoder may still hold the previous piece, so each gets a new buffer; this also clears
    // the fields, which is why they are set again every time.
    av_frame_unref(piece_);
    piece_->format = encoder_->sample_fmt;
    piece_->sample_rate = encoder_->sample_rate;
    // In the example above, the third piece has 452 samples if the encoder allows a short end, or
    // else 1024.
    piece_->nb_samples = shortLast ? length : pieceLength;
    check(av_channel_layout_copy(&piece_->ch_layout, &encoder_->ch_layout), "a piece of sound");
    check(av_frame_get_buffer(piece_, 0), "a piece of sound");
    // An encoder that takes only whole pieces gets the last one filled out
    // with silence.
    check(av_samples_set_silence(piece_->data, 0, piece_->nb_samples, 1, encoder_->sample_fmt), "a piece of sound");
    if (av_audio_fifo_read(waiting_, reinterpret_cast<void**>(piece_->data), length) < length) {
      throw std::runtime_error("the sound's queue ran short");
    }
    piece_->pts = next_;
    // Moves on by the piece's full length, silence included, so times neither overlap nor leave
    // gaps.
    next_ += piece_->nb_samples;
    container_.encode(encoder_, piece_, stream_);
  }
}

void SoundStream::finish() {
  // What the resampler still holds, then the rest as a last piece.
  convert(nullptr, 0);
  encodePieces(true);
  // The null frame makes the encoder give out its last packets; no sound can follow it.
  container_.encode(encoder_, nullptr, stream_);
}

}  // namespace varlok::av
