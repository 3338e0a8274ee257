// The screen as agents see it: colour numbers, colours and grey levels as the
// window shows them, area-averaged pictures against plain sums, and the
// picture at 640x480 as the scaler places every pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "agent/episode.hpp"
#include "agent/screen_observation.hpp"
#include "bot.hpp"
#include "host/present/colours.hpp"

namespace varlok {
namespace {

// An episode well into a game: bats, bombs and the shot on the screen, and
// a palette of its own after the first waves.
Episode played(bool colour) {
  Episode episode({.seconds = 33, .colour = colour});
  for (int step = 0; step < 1200 && !episode.over(); ++step) episode.step(test::botAction(episode.state()));
  EXPECT_FALSE(episode.over());
  EXPECT_GT(episode.state().batCount, 3);
  return episode;
}

std::vector<std::uint8_t> seen(const Episode& episode, ScreenKind kind, int height = 200, int width = 320) {
  const ScreenObservation observation(kind, height, width);
  std::vector<std::uint8_t> out(observation.size());
  observation.observe(episode.machine(), out);
  return out;
}

// The colours as shown, channel by channel: 200 x 320 x 3 doubles.
std::vector<double> shownChannels(const Episode& episode) {
  const auto picture = std::make_unique<Picture>();
  renderPicture(episode.machine().screen(), true, *picture);
  std::vector<double> channels;
  for (const Rgb colour : *picture) {
    for (const int shift : {16, 8, 0}) channels.push_back(colour >> shift & 0xFF);
  }
  return channels;
}

double luminance(const double* rgb) { return std::round(0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2]); }

TEST(ScreenObservation, AtFullSizeShowsTheScreenAsTheWindowDoes) {
  for (const bool colour : {true, false}) {
    SCOPED_TRACE(colour ? "colour" : "monochrome");
    const Episode episode = played(colour);
    const auto pixels = episode.screen();
    EXPECT_EQ(seen(episode, ScreenKind::palette), std::vector<std::uint8_t>(pixels.begin(), pixels.end()));
    const std::vector<double> channels = shownChannels(episode);
    EXPECT_EQ(seen(episode, ScreenKind::rgb), std::vector<std::uint8_t>(channels.begin(), channels.end()));
    std::vector<std::uint8_t> grey;
    for (std::size_t i = 0; i < channels.size(); i += 3)
      grey.push_back(static_cast<std::uint8_t>(luminance(&channels[i])));
    EXPECT_EQ(seen(episode, ScreenKind::grayscale), grey);
  }
}

// Sizes that divide the screen: each pixel is the plain mean of its block,
// rounded half up.
TEST(ScreenObservation, ASizeThatDividesTheScreenAveragesWholeBlocks) {
  const Episode episode = played(true);
  const std::vector<double> channels = shownChannels(episode);
  struct Size {
    int height, width;
  };
  for (const Size size : {Size{100, 160}, Size{40, 64}, Size{1, 1}, Size{200, 1}}) {
    SCOPED_TRACE(testing::Message() << size.height << "x" << size.width);
    const int down = 200 / size.height;
    const int across = 320 / size.width;
    std::vector<std::uint8_t> rgb;
    std::vector<std::uint8_t> grey;
    for (int y = 0; y < size.height; ++y) {
      for (int x = 0; x < size.width; ++x) {
        double sum[3] = {0, 0, 0};
        double greySum = 0;
        for (int dy = 0; dy < down; ++dy) {
          for (int dx = 0; dx < across; ++dx) {
            const double* pixel = &channels[static_cast<std::size_t>(((y * down + dy) * 320 + x * across + dx) * 3)];
            for (int c = 0; c < 3; ++c) sum[c] += pixel[c];
            greySum += luminance(pixel);
          }
        }
        for (const double s : sum) rgb.push_back(static_cast<std::uint8_t>(std::floor(s / (down * across) + 0.5)));
        grey.push_back(static_cast<std::uint8_t>(std::floor(greySum / (down * across) + 0.5)));
      }
    }
    EXPECT_EQ(seen(episode, ScreenKind::rgb, size.height, size.width), rgb);
    EXPECT_EQ(seen(episode, ScreenKind::grayscale, size.height, size.width), grey);
  }
}

// Sizes that do not: each pixel weighs the screen's pixels by the share of
// each it covers, within one level of that sum taken in doubles (which
// round differently at exact halves).
TEST(ScreenObservation, AnySmallerSizeWeighsThePixelsByTheShareCovered) {
  const Episode episode = played(true);
  const std::vector<double> channels = shownChannels(episode);
  std::vector<double> grey;
  for (std::size_t i = 0; i < channels.size(); i += 3) grey.push_back(luminance(&channels[i]));
  struct Size {
    int height, width;
  };
  for (const Size size : {Size{84, 84}, Size{7, 13}, Size{199, 319}}) {
    SCOPED_TRACE(testing::Message() << size.height << "x" << size.width);
    const std::vector<std::uint8_t> got = seen(episode, ScreenKind::grayscale, size.height, size.width);
    const double tall = 200.0 / size.height;
    const double wide = 320.0 / size.width;
    int differ = 0;
    for (int y = 0; y < size.height; ++y) {
      for (int x = 0; x < size.width; ++x) {
        double sum = 0;
        for (int sy = static_cast<int>(y * tall); sy < std::min(200.0, (y + 1) * tall); ++sy) {
          const double h = std::min(sy + 1.0, (y + 1) * tall) - std::max<double>(sy, y * tall);
          for (int sx = static_cast<int>(x * wide); sx < std::min(320.0, (x + 1) * wide); ++sx) {
            const double w = std::min(sx + 1.0, (x + 1) * wide) - std::max<double>(sx, x * wide);
            sum += grey[static_cast<std::size_t>(sy * 320 + sx)] * w * h;
          }
        }
        const double expected = sum / (tall * wide);
        const int value = got[static_cast<std::size_t>(y * size.width + x)];
        ASSERT_LE(std::abs(value - expected), 0.5 + 1e-6) << "at " << y << "," << x;
        differ += value != static_cast<int>(std::floor(expected + 0.5));
      }
    }
    EXPECT_LE(differ, size.height * size.width / 100);
  }
}

// 640x480 is the 4:3 picture: every pixel shows the screen pixel under its
// centre, each screen pixel two across and 2.4 down.
TEST(ScreenObservation, TheShownPictureIsTheScreenAtItsShape) {
  const Episode episode = played(true);
  const auto picture = std::make_unique<Picture>();
  renderPicture(episode.machine().screen(), true, *picture);
  std::vector<std::uint8_t> shown(640 * 480 * 3);
  renderShown(episode.machine(), 640, 480, shown);
  for (int y = 0; y < 480; ++y) {
    const int row = static_cast<int>((y + 0.5) * 200 / 480);
    for (int x = 0; x < 640; ++x) {
      const Rgb colour = (*picture)[static_cast<std::size_t>(row * 320 + x / 2)];
      const std::uint8_t* at = &shown[static_cast<std::size_t>((y * 640 + x) * 3)];
      ASSERT_EQ((Rgb{at[0]} << 16) | (Rgb{at[1]} << 8) | at[2], colour) << "at " << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace varlok
