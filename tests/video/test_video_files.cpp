// Videos of one run, decoded again: the streams each kind promises, a picture
// at every frame boundary and the last one as the screen dump shows it, and
// the sound of the WAV file of the same run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "decoded.hpp"
#include "host/files/video/video_writer.hpp"
#include "host/present/scaler.hpp"
#include "run/run.hpp"
#include "support/temp_dir.hpp"

namespace varlok {
namespace {

// Counts the frame boundaries the run crossed.
class CountingHost final : public NullHost {
 public:
  FramesKept wants() const override { return FramesKept::soundAndPictures; }
  void present(const Frame&) override { ++boundaries; }
  std::int64_t boundaries = 0;
};

struct Rendered {
  std::int64_t pictures = 0;  // what the video must hold
  std::string video, wav, dump;
};

// The short game of the replay corpus, its first seconds: shots, bats, the
// cannon's tunes, and a run that ends between two frame boundaries.
Rendered render(const test::TempDir& folder, const std::string& name, VideoSize size = {}) {
  Rendered r{0, folder.file(name), folder.file("run.wav"), folder.file("run.png")};
  Run run({.keys = VARLOK_SOURCE_DIR "/tests/replay/short-game.keys",
           .hiscore = folder.file("HISCORE"),
           .maxPolls = 150,
           .dumpScreen = r.dump,
           .wav = r.wav,
           .video = r.video,
           .videoSize = size});
  CountingHost host;
  EXPECT_EQ(run.play(host), 0);
  const bool betweenBoundaries = run.machine().now() > frameBoundary(host.boundaries);
  r.pictures = host.boundaries + (betweenBoundaries ? 1 : 0);
  return r;
}

// The sound in windows of 20 ms: whether a tone sounds, and its pitch from
// the count of its swings from one side to the other, each past a threshold,
// so that a lossy encoder's noise around zero counts for nothing.
struct Window {
  bool sounds = false;
  double hz = 0;
};
constexpr std::size_t windowLength = 882;
constexpr int loud = 3000;

std::vector<Window> windows(const std::vector<std::int16_t>& samples, std::size_t from) {
  std::vector<Window> out;
  for (std::size_t start = from; start + windowLength <= samples.size(); start += windowLength) {
    int side = 0;  // +1 or -1 once a sample passed the threshold
    int swings = 0;
    for (std::size_t i = start; i < start + windowLength; ++i) {
      const int now = samples[i] > loud ? 1 : samples[i] < -loud ? -1 : side;
      if (side != 0 && now != side) ++swings;
      side = now;
    }
    out.push_back({side != 0, swings * 44'100.0 / (2.0 * windowLength)});
  }
  return out;
}

std::size_t firstSound(const std::vector<std::int16_t>& samples) {
  const auto at = std::find_if(samples.begin(), samples.end(), [](std::int16_t s) { return std::abs(s) > loud; });
  return static_cast<std::size_t>(at - samples.begin());
}

// The share of windows where the video's sound agrees with the WAV file's:
// both silent, or the same tone within 5 % (or 60 Hz, the windows' grain).
// A lossy encoder may start its sound a few milliseconds late or early, so
// both are taken from their first tone.
double soundAgreement(const std::vector<std::int16_t>& wav, const std::vector<std::int16_t>& video) {
  const std::size_t wavStart = firstSound(wav);
  const std::size_t videoStart = firstSound(video);
  EXPECT_LT(wavStart, wav.size());
  EXPECT_LT(std::max(wavStart, videoStart) - std::min(wavStart, videoStart), 441u) << "more than 10 ms apart";
  const auto expected = windows(wav, wavStart);
  const auto got = windows(video, videoStart);
  std::size_t agree = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Window w = i < got.size() ? got[i] : Window{};
    const bool same = expected[i].sounds == w.sounds &&
                      (!w.sounds || std::abs(expected[i].hz - w.hz) <= std::max(0.05 * expected[i].hz, 60.0));
    agree += same ? 1 : 0;
  }
  return static_cast<double>(agree) / static_cast<double>(expected.size());
}

// Sampled at the centre of each screen pixel, the share of pixels whose
// colour is nearer the dump's colour there than any other colour the dump
// holds.
double nearestColourShare(const std::vector<std::uint8_t>& dump, const std::vector<std::uint8_t>& frame, int width,
                          int height) {
  std::vector<std::array<int, 3>> palette;
  for (std::size_t i = 0; i < dump.size(); i += 3) {
    const std::array<int, 3> c{dump[i], dump[i + 1], dump[i + 2]};
    if (std::find(palette.begin(), palette.end(), c) == palette.end()) palette.push_back(c);
  }
  const auto distance = [](const std::array<int, 3>& a, const std::uint8_t* b) {
    int sum = 0;
    for (int k = 0; k < 3; ++k) sum += (a[k] - b[k]) * (a[k] - b[k]);
    return sum;
  };
  const Area area = shownArea(width, height);
  int right = 0;
  for (int y = 0; y < Screen::height; ++y) {
    for (int x = 0; x < Screen::width; ++x) {
      const int fx = area.x + (2 * x + 1) * area.width / (2 * Screen::width);
      const int fy = area.y + (2 * y + 1) * area.height / (2 * Screen::height);
      const std::uint8_t* got = &frame[(static_cast<std::size_t>(fy) * width + fx) * 3];
      const std::size_t at = (static_cast<std::size_t>(y) * Screen::width + x) * 3;
      const std::array<int, 3> wanted{dump[at], dump[at + 1], dump[at + 2]};
      const int toWanted = distance(wanted, got);
      right += std::all_of(palette.begin(), palette.end(), [&](const auto& c) { return distance(c, got) >= toWanted; });
    }
  }
  return right / double(Screen::width * Screen::height);
}

class VideoFiles : public testing::Test {
 protected:
  void SetUp() override {
    if (!writesVideo()) GTEST_SKIP() << "this build writes no videos";
  }
  test::TempDir folder_;
};

TEST_F(VideoFiles, MkvKeepsEveryPixelAndEverySample) {
  const Rendered r = render(folder_, "run.mkv");
  const auto streams = test::streamsOf(r.video);
  ASSERT_EQ(streams.size(), 2u);
  EXPECT_EQ(streams[0].at("codec_name"), "ffv1");
  EXPECT_EQ(streams[0].at("width"), "320");
  EXPECT_EQ(streams[0].at("height"), "200");
  EXPECT_EQ(streams[0].at("sample_aspect_ratio"), "5:6");
  EXPECT_EQ(streams[0].at("nb_read_frames"), std::to_string(r.pictures));
  EXPECT_EQ(streams[1].at("codec_name"), "flac");
  EXPECT_EQ(streams[1].at("sample_rate"), "44100");

  EXPECT_EQ(test::lastPicture(r.video, 320, 200), test::lastPicture(r.dump, 320, 200));
  EXPECT_EQ(test::soundOf(r.video), test::soundOf(r.wav));
}

TEST_F(VideoFiles, Mp4ShowsTheScreenSharpAtTheShapeAskedForWithItsSound) {
  const Rendered r = render(folder_, "run.mp4", {640, 400});
  const auto streams = test::streamsOf(r.video);
  ASSERT_EQ(streams.size(), 2u);
  EXPECT_EQ(streams[0].at("codec_name"), "h264");
  EXPECT_EQ(streams[0].at("width"), "640");
  EXPECT_EQ(streams[0].at("height"), "400");
  EXPECT_EQ(streams[0].at("color_space"), "bt709");
  EXPECT_EQ(streams[0].at("color_range"), "tv");
  EXPECT_EQ(streams[0].at("nb_read_frames"), std::to_string(r.pictures));
  EXPECT_EQ(streams[1].at("codec_name"), "aac");
  EXPECT_EQ(streams[1].at("sample_rate"), "44100");

  EXPECT_GE(nearestColourShare(test::lastPicture(r.dump, 320, 200), test::lastPicture(r.video, 640, 400), 640, 400),
            0.995);
  EXPECT_GE(soundAgreement(test::soundOf(r.wav), test::soundOf(r.video)), 0.97);
}

TEST_F(VideoFiles, WebmIsVp9AndOpusAt48kHz) {
  const Rendered r = render(folder_, "run.webm");
  const auto streams = test::streamsOf(r.video);
  ASSERT_EQ(streams.size(), 2u);
  EXPECT_EQ(streams[0].at("codec_name"), "vp9");
  EXPECT_EQ(streams[0].at("width"), "960");
  EXPECT_EQ(streams[0].at("height"), "720");
  EXPECT_EQ(streams[0].at("nb_read_frames"), std::to_string(r.pictures));
  EXPECT_EQ(streams[1].at("codec_name"), "opus");
  EXPECT_EQ(streams[1].at("sample_rate"), "48000");

  EXPECT_GE(nearestColourShare(test::lastPicture(r.dump, 320, 200), test::lastPicture(r.video, 960, 720), 960, 720),
            0.995);
  EXPECT_GE(soundAgreement(test::soundOf(r.wav), test::soundOf(r.video)), 0.97);
}

}  // namespace
}  // namespace varlok
