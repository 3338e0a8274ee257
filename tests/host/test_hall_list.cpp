// The hall of fame's list as the window draws it over the picture: its
// lines, and where each pixel of the box, the glyphs and the marked row
// falls.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/present/hall_list.hpp"
#include "platform/glyphs.hpp"

namespace varlok {
namespace {

const HallView twoGames{.rows = {{7, 24650, "2026-12-18", 83.4, true}, {3, 4370, "2026-12-17", 605, false}},
                        .marked = 1};

TEST(HallList, LinesFromTitleToKeys) {
  std::size_t marked = 0;
  EXPECT_EQ(hallLines(twoGames, marked),
            (std::vector<std::string>{"HALL OF FAME", "", " #   SCORE  DATE        TIME  COLOUR",
                                      " 1   24650  2026-12-18   1:23  colour", " 2    4370  2026-12-17  10:05  b&w", "",
                                      "Up, Down: choose   Enter: watch", "S: save as key script   Esc: back"}));
  EXPECT_EQ(marked, 4U);
  std::size_t none = 0;
  EXPECT_EQ(hallLines(HallView{}, none)[2], "No game kept yet:");
  EXPECT_EQ(hallLines(HallView{.failure = "cannot read the hall of fame"}, none)[2], "cannot read the hall of fame");
}

// Whether the glyph of `c` has its pixel at column `x`, row `y` set.
bool inked(char c, int x, int y) {
  return (glyph(static_cast<std::uint8_t>(c))[static_cast<std::size_t>(y)] & (0x80 >> x)) != 0;
}

TEST(HallList, DrawnOverThePictureInTheMachinesGlyphs) {
  constexpr Rgb under = 0x123456;
  auto picture = std::make_unique<Picture>();
  picture->fill(under);
  drawHall(twoGames, *picture);
  const auto at = [&](int x, int y) { return (*picture)[static_cast<std::size_t>(y * Screen::width + x)]; };
  // 39 columns of text with a glyph's margin: the box is 312 pixels wide
  // from the left edge, from row 24 for 8 lines and their margins.
  struct Pixel {
    const char* what;
    int x, y;
    Rgb colour;
  };
  const std::vector<Pixel> pixels{
      {"above the box", 100, 23, under},
      {"the box's top left corner", 0, 24, 0x000000},
      {"the box's bottom right corner", 311, 24 + 80 - 1, 0x000000},
      {"right of the box", 312, 50, under},
      {"below the box", 100, 104, under},
      {"the marked row's left end", 4, 24 + 8 * 5, 0xFFFFFF},
      {"left of the marked row, in the margin", 3, 24 + 8 * 5, 0x000000},
      {"the marked row's right end", 307, 24 + 8 * 5 + 7, 0xFFFFFF},
      {"beyond the marked row's end", 308, 24 + 8 * 5, 0x000000},
  };
  for (const Pixel& pixel : pixels) EXPECT_EQ(at(pixel.x, pixel.y), pixel.colour) << pixel.what;
  // The title centred on the line after the top margin: (312 - 12 * 8) / 2.
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(at(108 + x, 32 + y), inked('H', x, y) ? 0xFFFFFF : 0x000000) << x << "," << y;
      // The first row's score "24650" begins in its sixth column; the
      // marked row's "4370" in its seventh, black on white.
      EXPECT_EQ(at(8 + 8 * 5 + x, 56 + y), inked('2', x, y) ? 0xFFFFFF : 0x000000) << x << "," << y;
      EXPECT_EQ(at(8 + 8 * 6 + x, 64 + y), inked('4', x, y) ? 0x000000 : 0xFFFFFF) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace varlok
