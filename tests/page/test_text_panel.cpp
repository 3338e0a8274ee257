// The page's panel over the picture, pixel by pixel, and a watched game's
// speed as the pace sees it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/web/playback_speed.hpp"
#include "host/web/text_panel.hpp"
#include "platform/glyphs.hpp"

namespace varlok {
namespace {

// The character cell at `row`, `column` holds `character`'s glyph in `ink`
// on `paper`.
testing::AssertionResult cellHolds(const Picture& picture, std::size_t row, std::size_t column, char character, Rgb ink,
                                   Rgb paper) {
  const Glyph& drawn = glyph(static_cast<std::uint8_t>(character));
  for (std::size_t y = 0; y < 8; ++y) {
    for (std::size_t x = 0; x < 8; ++x) {
      const Rgb wanted = (drawn[y] & (0x80 >> x)) != 0 ? ink : paper;
      const Rgb shown = picture[(row * 8 + y) * Screen::width + column * 8 + x];
      if (shown != wanted) {
        return testing::AssertionFailure() << "row " << row << " column " << column << " pixel " << x << "," << y
                                           << ": " << std::hex << shown << " instead of " << wanted;
      }
    }
  }
  return testing::AssertionSuccess();
}

TEST(TextPanel, LinesInTheMachinesGlyphsOverTheWholePicture) {
  auto picture = std::make_unique<Picture>();
  picture->fill(0x123456);
  const std::string tooLong(panelColumns, 'x');
  TextPanel panel{{"HALL of fame", "  1  4590", tooLong + "cut", "caf\xc3\xa9\t"}, 1};
  for (std::size_t extra = panel.lines.size(); extra < panelRows + 3; ++extra) panel.lines.push_back("more");
  drawPanel(panel, *picture);

  const Rgb white = 0xFFFFFF, black = 0x000000;
  EXPECT_TRUE(cellHolds(*picture, 0, 0, 'H', white, black));
  EXPECT_TRUE(cellHolds(*picture, 0, 5, 'o', white, black));
  EXPECT_TRUE(cellHolds(*picture, 0, 39, ' ', white, black));
  // The chosen line black on white, to the end of its row.
  EXPECT_TRUE(cellHolds(*picture, 1, 6, '5', black, white));
  EXPECT_TRUE(cellHolds(*picture, 1, 39, ' ', black, white));
  // What a row cannot hold is left out.
  EXPECT_TRUE(cellHolds(*picture, 2, 39, 'x', white, black));
  // Each byte beyond printable ASCII a "?".
  for (std::size_t column = 3; column < 6; ++column) EXPECT_TRUE(cellHolds(*picture, 3, column, '?', white, black));
  EXPECT_TRUE(cellHolds(*picture, 3, 6, ' ', white, black));
  // Rows past the screen's are left out; nothing of the picture below shows.
  EXPECT_TRUE(cellHolds(*picture, panelRows - 1, 0, 'm', white, black));
  for (const Rgb pixel : *picture) ASSERT_TRUE(pixel == white || pixel == black);
}

TEST(PlaybackSpeed, ChangesOnlyWhatComesAfter) {
  PlaybackSpeed speed;
  EXPECT_EQ(speed.paced(1000), 1000);
  speed.set(4, 1000);
  EXPECT_EQ(speed.times(), 4);
  EXPECT_EQ(speed.paced(1000), 1000);
  EXPECT_EQ(speed.paced(1400), 1100);
  speed.set(16, 1400);
  EXPECT_EQ(speed.paced(1400), 1100);
  EXPECT_EQ(speed.paced(3000), 1200);
  speed.set(1, 3000);
  EXPECT_EQ(speed.paced(3500), 1700);
}

}  // namespace
}  // namespace varlok
