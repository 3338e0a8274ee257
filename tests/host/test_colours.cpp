// How the colour numbers look: with the colour signal off, four grey shades in
// the order of the colours' brightness, far enough apart to tell apart.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "host/present/colours.hpp"
#include "support/failures.hpp"

namespace varlok {
namespace {

// WCAG's relative luminance of an sRGB colour, 0 for black to 1 for white.
double luminance(Rgb colour) {
  const auto linear = [](unsigned byte) {
    const double c = byte / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(colour >> 16 & 0xFF) + 0.7152 * linear(colour >> 8 & 0xFF) + 0.0722 * linear(colour & 0xFF);
}

double contrast(Rgb brighter, Rgb darker) { return (luminance(brighter) + 0.05) / (luminance(darker) + 0.05); }

TEST(Colours, TheGreysStandApartByTheirContrast) {
  EXPECT_EQ(greyLevels.front(), 0x000000u);
  EXPECT_EQ(greyLevels.back(), 0xFFFFFFu);
  for (std::size_t i = 1; i < greyLevels.size(); ++i) {
    EXPECT_GE(contrast(greyLevels[i], greyLevels[0]), 3.0) << "grey " << i << " against black";
    EXPECT_GE(contrast(greyLevels[i], greyLevels[i - 1]), 1.5) << "grey " << i << " against the one below";
  }
}

TEST(Colours, WithoutTheColourSignalFourGreysInOrderOfBrightness) {
  struct Case {
    int palette;
    std::array<Rgb, 4> shown;  // colour numbers 0-3
  };
  const std::vector<Case> cases{
      // Black, green, red (the bats and bombs), brown: red is the darkest
      // and brown a shade above green, which it nearly matches.
      {0, {0x000000, 0xABABAB, 0x6C6C6C, 0xFFFFFF}},
      // Black, cyan, magenta, light grey.
      {1, {0x000000, 0xABABAB, 0x6C6C6C, 0xFFFFFF}},
  };
  for (const Case& c : cases) {
    Screen screen;
    test::expectDone(screen.setGraphicsMode(1));
    test::expectDone(screen.setPalette(0, c.palette));
    for (int colour = 0; colour < 4; ++colour) test::expectDone(screen.setPixel(colour, 0, colour));
    auto picture = std::make_unique<Picture>();
    renderPicture(screen, true, *picture);
    const std::array<Rgb, 4> shown{(*picture)[0], (*picture)[1], (*picture)[2], (*picture)[3]};
    EXPECT_EQ(shown, c.shown) << "palette " << c.palette;
    // The bats and bombs (colour 2) against black and against the sky.
    EXPECT_GE(contrast(shown[2], shown[0]), 3.0) << "palette " << c.palette;
    EXPECT_GE(contrast(shown[1], shown[2]), 1.5) << "palette " << c.palette;
  }
}

TEST(Colours, TheSameColourIsTheSameShadeAndOnlyBlackIsBlack) {
  struct Case {
    std::array<Rgb, 4> colours;
    std::array<Rgb, 4> greys;
  };
  const std::vector<Case> cases{
      // Three whites and black: one colour, one shade.
      {{0xFFFFFF, 0x000000, 0xFFFFFF, 0xFFFFFF}, {0xFFFFFF, 0x000000, 0xFFFFFF, 0xFFFFFF}},
      // All bright: by rank, whatever their brightness, and none black.
      {{0xFFFFFF, 0xFFFF55, 0x55FFFF, 0xFFFFFE}, {0xFFFFFF, 0x6C6C6C, 0x6C6C6C, 0xABABAB}},
      // Two colours of one brightness apart, with their twins beside them.
      {{0x00AA00, 0xAA5500, 0x00AA00, 0x000000}, {0xABABAB, 0xFFFFFF, 0xABABAB, 0x000000}},
  };
  for (const Case& c : cases) EXPECT_EQ(greyShades(c.colours), c.greys);
}

}  // namespace
}  // namespace varlok
