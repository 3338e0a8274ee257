#pragma once
// A run as a video file: a picture at each frame boundary and the speaker's
// sound beside it, in step. Three kinds, chosen by the name's ending:
//   .mp4   H.264 and AAC, the picture at the 4:3 shape at the size asked for;
//   .webm  VP9 and Opus (the sound at 48 kHz), the same picture;
//   .mkv   lossless: FFV1 in RGB at the screen's own 320x200, each pixel
//          marked 5:6 so that players show the 4:3 shape, and FLAC.
// Written through FFmpeg's libraries onto a descriptor the caller owns.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/present/colours.hpp"
#include "host/present/square_wave.hpp"
#include "platform/game_time.hpp"
#include "platform/speaker.hpp"

namespace varlok {

enum class VideoKind { mkv, mp4, webm };

// The kind a file name's ending names, or nothing.
std::optional<VideoKind> videoKindOf(std::string_view path);

// The size of the picture of .mp4 and .webm files: even numbers in this range.
struct VideoSize {
  int width = 960;
  int height = 720;
};
inline constexpr int smallestVideoSide = 32;
inline constexpr int largestVideoSide = 4096;

// How the encoders may use the machine: all of it for a headless render, one
// thread when a render runs beside a game being played.
enum class EncoderThreads { all, one };

class VideoWriter {
 public:
  // Writes the header into `fd`, which stays open and the caller's;
  // `seekable`: whether it can be sought in (.mp4 needs it). Throws
  // std::runtime_error with the reason when it cannot.
  VideoWriter(int fd, bool seekable, VideoKind kind, VideoSize size, EncoderThreads threads = EncoderThreads::all);
  ~VideoWriter();
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;

  // Before anything is added: the video begins at game time `at` (a run
  // that goes on from a snapshot), not at the program's start.
  void startAt(GameTime at) { soundUpTo_ = at; }
  // The next picture, shown from the game time the sound has reached.
  void addPicture(const Picture& picture);
  // The sound from the end of the last call up to game time `upTo`, as the
  // speaker handed it over for that stretch.
  void addSound(std::span<const ToneSegment> segments, GameTime upTo);
  // Sends what the encoders hold and completes the file.
  void close();

  std::int64_t pictures() const { return pictures_; }

  class Streams;

 private:
  std::unique_ptr<Streams> streams_;
  SquareWave wave_{soundRate};
  GameTime soundUpTo_ = 0;
  std::vector<std::int16_t> samples_;
  std::int64_t pictures_ = 0;
};

// Whether this build writes videos: it needs FFmpeg's libraries.
bool writesVideo();

}  // namespace varlok
