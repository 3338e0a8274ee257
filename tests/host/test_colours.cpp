// How the colour numbers look: with the colour signal off, four grey shades in
// the order of the colours' brightness, far enough apart to tell apart.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "host/present/colours.hpp"
#include "support/failures.hpp"

namespace varlok {
namespace {

TEST(Colours, WithoutTheColourSignalFourGreysInOrderOfBrightness) {
  struct Case {
    int palette;
    std::array<Rgb, 4> shown;  // colour numbers 0-3
  };
  const std::vector<Case> cases{
      // Black, green (100), red (51), brown (101): brown stands 40 above
      // green, which it would otherwise match.
      {0, {0x000000, 0x646464, 0x333333, 0x8C8C8C}},
      // Black, cyan (119), magenta (70), light grey (170): already apart.
      {1, {0x000000, 0x777777, 0x464646, 0xAAAAAA}},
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
  }
}

TEST(Colours, GreyShadesStayApartAndBelowWhite) {
  struct Case {
    std::array<Rgb, 4> colours;
    std::array<Rgb, 4> greys;
  };
  const std::vector<Case> cases{
      // Three whites and black: one colour, one shade.
      {{0xFFFFFF, 0x000000, 0xFFFFFF, 0xFFFFFF}, {0xFFFFFF, 0x000000, 0xFFFFFF, 0xFFFFFF}},
      // All bright (255, 236, 204, 255): the brightest stays white and the
      // others step down 40 at a time.
      {{0xFFFFFF, 0xFFFF55, 0x55FFFF, 0xFFFFFE}, {0xD7D7D7, 0xAFAFAF, 0x878787, 0xFFFFFF}},
  };
  for (const Case& c : cases) EXPECT_EQ(greyShades(c.colours), c.greys);
}

}  // namespace
}  // namespace varlok
