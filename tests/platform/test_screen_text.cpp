/*
 * Checks the 40 by 25 character screen in text mode and in graphics mode 0, where printing draws
 * pixels instead. Each test gets a fresh screen from one of two fixtures, places the cursor,
 * prints, and reads back cells, pixels or a rendered picture. Rows and columns count from 1,
 * pixels from 0. Cursor and colours carry over between calls, so the order of calls within a test
 * matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/glyphs.hpp"
#include "platform/screen.hpp"
#include "support/failures.hpp"

namespace varlok {
namespace {

using test::expectIllegal;

std::string rowText(const Screen& screen, int row) {
  std::string text;
  for (int column = 1; column <= Screen::columns; ++column)
    text += static_cast<char>(screen.cell(row, column).character);
  return text;
}

// The text must fit in one row: beyond 40 characters the unsigned subtraction would wrap round and
// ask for a huge string.
std::string padded(const std::string& text) { return text + std::string(Screen::columns - text.size(), ' '); }

class TextScreen : public ::testing::Test {
 protected:
  void SetUp() override { screen.setTextMode(); }
  Screen screen;
};

TEST_F(TextScreen, TextModeStartsBlankInLightGreyOnBlack) {
  test::expectDone(screen.setTextColour(14));
  test::expectDone(screen.locate(5, 5));
  screen.printText("HELLO", false);
  screen.setTextMode();
  EXPECT_EQ(screen.mode(), ScreenMode::text);
  EXPECT_EQ(screen.cursorRow(), 1);
  EXPECT_EQ(screen.cursorColumn(), 1);
  for (int row = 1; row <= Screen::rows; ++row) {
    for (int column = 1; column <= Screen::columns; ++column)
      ASSERT_EQ(screen.cell(row, column), (TextCell{' ', 7, 0}));
  }
  // The blank cells alone would not show that the current colour went back to 7; a newly printed
  // character does.
  screen.printText("A", false);
  EXPECT_EQ(screen.cell(1, 1), (TextCell{'A', 7, 0}));
}

// Unlike setTextMode(), clear() keeps the text colour: the blanks carry 14, not 7, as far as the
// last corner.
TEST_F(TextScreen, ClearBlanksInTheCurrentColoursAndHomesTheCursor) {
  test::expectDone(screen.setTextColour(14));
  screen.printText("WORDS", true);
  screen.clear();
  EXPECT_EQ(screen.cell(1, 1), (TextCell{' ', 14, 0}));
  EXPECT_EQ(screen.cell(25, 40), (TextCell{' ', 14, 0}));
  EXPECT_EQ(screen.cursorRow(), 1);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

// The largest accepted values come first. locate(25, 40) also parks the cursor in the last corner,
// and the checks at the end show that no refused call moved it.
TEST_F(TextScreen, ArgumentsOutOfRangeAreIllegalFunctionCalls) {
  test::expectDone(screen.locate(25, 40));
  test::expectDone(screen.setTextColour(31));
  test::expectDone(screen.setPalette(255, 255));
  expectIllegal(screen.locate(0, 1));
  expectIllegal(screen.locate(26, 1));
  expectIllegal(screen.locate(1, 0));
  expectIllegal(screen.locate(1, 41));
  expectIllegal(screen.setTextColour(32));
  expectIllegal(screen.setTextColour(-1));
  expectIllegal(screen.setPalette(256, 0));
  expectIllegal(screen.setPalette(0, 256));
  expectIllegal(screen.setPalette(-1, 0));
  expectIllegal(screen.setGraphicsMode(2));
  EXPECT_EQ(screen.cursorRow(), 25);
  EXPECT_EQ(screen.cursorColumn(), 40);
}

// The lowest bit of the palette number decides: 2 gives 0, while 3 and 255 give 1.
TEST_F(TextScreen, PaletteNumbersSelectTheirPaletteModuloTwo) {
  test::expectDone(screen.setGraphicsMode(0));
  test::expectDone(screen.setPalette(0, 2));
  EXPECT_EQ(screen.palette(), 0);
  test::expectDone(screen.setPalette(0, 3));
  EXPECT_EQ(screen.palette(), 1);
  test::expectDone(screen.setPalette(0, 255));
  EXPECT_EQ(screen.palette(), 1);
  EXPECT_EQ(screen.background(), 0);
}

// Forty characters fill row 23, and the cursor is on row 24 as soon as the fortieth is written,
// without waiting for another. TOP still on row 1 shows that nothing scrolled.
TEST_F(TextScreen, WritingColumnFortyWrapsAtOnceWithoutScrollingAboveRowTwentyFour) {
  test::expectDone(screen.locate(1, 1));
  screen.printText("TOP", false);
  test::expectDone(screen.locate(23, 1));
  screen.printText(std::string(40, 'X'), false);
  EXPECT_EQ(screen.cursorRow(), 24);
  EXPECT_EQ(screen.cursorColumn(), 1);
  EXPECT_EQ(rowText(screen, 1), padded("TOP"));
  EXPECT_EQ(rowText(screen, 23), std::string(40, 'X'));
}

// A line end on row 24 moves rows 2 to 24 up by one: SECOND lands on row 1, FIRST is lost and LAST
// goes to row 23. Row 24 is blanked and takes the cursor again.
TEST_F(TextScreen, LineEndsOnTheLastRowsScrollRowsOneToTwentyFourOnly) {
  test::expectDone(screen.locate(1, 1));
  screen.printText("FIRST", false);
  test::expectDone(screen.locate(2, 1));
  screen.printText("SECOND", false);
  test::expectDone(screen.locate(25, 1));
  screen.printText("BOTTOM", false);
  test::expectDone(screen.locate(24, 1));
  screen.printText("LAST", true);
  EXPECT_EQ(rowText(screen, 1), padded("SECOND"));
  EXPECT_EQ(rowText(screen, 23), padded("LAST"));
  EXPECT_EQ(rowText(screen, 24), padded(""));
  EXPECT_EQ(rowText(screen, 25), padded("BOTTOM"));
  EXPECT_EQ(screen.cursorRow(), 24);
  EXPECT_EQ(screen.cursorColumn(), 1);

  test::expectDone(screen.locate(25, 40));  // a wrap on row 25 scrolls too; the character stays on row 25
  screen.printText("!", false);
  EXPECT_EQ(rowText(screen, 22), padded("LAST"));
  EXPECT_EQ(rowText(screen, 25), padded("BOTTOM").substr(0, 39) + "!");
  EXPECT_EQ(screen.cursorRow(), 24);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

// An item is measured before it is placed. From column 35 there are 40 - 35 + 1 = 6 columns left,
// so the seven letters and the nine-character number each move down whole and leave nothing
// behind.
TEST_F(TextScreen, AnItemTooLongForTheRestOfTheRowStartsOnTheNext) {
  test::expectDone(screen.locate(3, 35));
  screen.printText("ABCDEF", false);  // exactly the 6 columns left: stays, then wraps
  EXPECT_EQ(rowText(screen, 3).substr(34), "ABCDEF");
  EXPECT_EQ(screen.cursorRow(), 4);
  EXPECT_EQ(screen.cursorColumn(), 1);

  test::expectDone(screen.locate(6, 35));
  screen.printText("ABCDEFG", false);
  EXPECT_EQ(rowText(screen, 6), padded(""));
  EXPECT_EQ(rowText(screen, 7), padded("ABCDEFG"));

  test::expectDone(screen.locate(9, 35));
  screen.printNumber(1234567.0f, false);  // " 1234567 " is nine characters with its blanks
  EXPECT_EQ(rowText(screen, 10), padded(" 1234567 "));

  test::expectDone(screen.locate(12, 1));  // from column 1 a long text simply runs on
  screen.printText(std::string(45, 'L'), false);
  EXPECT_EQ(rowText(screen, 12), std::string(40, 'L'));
  EXPECT_EQ(rowText(screen, 13), padded("LLLLL"));
}

// A number brings its own blanks: 0 prints as " 0 " and -5 as "-5 ". After "GUNS " the minus takes
// column 6, the 5 column 7 and the blank column 8, which leaves the cursor in column 9.
TEST_F(TextScreen, NumbersFollowTheirLabelWithSignPositionAndOneBlank) {
  test::expectDone(screen.setTextColour(15));
  screen.printText("SCORE ", false);
  screen.printNumber(0.0f, true);
  screen.printText("GUNS ", false);
  screen.printNumber(-5.0f, false);
  EXPECT_EQ(rowText(screen, 1), padded("SCORE  0 "));
  EXPECT_EQ(rowText(screen, 2), padded("GUNS -5 "));
  EXPECT_EQ(screen.cell(2, 7), (TextCell{'5', 15, 0}));
  EXPECT_EQ(screen.cursorRow(), 2);
  EXPECT_EQ(screen.cursorColumn(), 9);
}

// Colour 20 is 16 + 4: the 16 makes the character blink, the 4 is the colour it shows. Character
// 0xDB lights its whole cell, so any pixel of it tells the two phases apart.
TEST_F(TextScreen, BlinkingCharactersShowAsBackgroundWhileBlinkIsOff) {
  test::expectDone(screen.setTextColour(20));  // red, blinking
  screen.printText("\xDB", false);
  test::expectDone(screen.setTextColour(9));
  screen.printText("\xDB", false);
  screen.printText(" ", false);
  std::array<std::uint8_t, Screen::width * Screen::height> on{};
  std::array<std::uint8_t, Screen::width * Screen::height> off{};
  screen.render(on, true);
  screen.render(off, false);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      ASSERT_EQ(on[y * 320 + x], 4);
      ASSERT_EQ(off[y * 320 + x], 0);
      ASSERT_EQ(on[y * 320 + 8 + x], 9);
      ASSERT_EQ(off[y * 320 + 8 + x], 9);
      ASSERT_EQ(on[y * 320 + 16 + x], 0);
    }
  }
}

// Starts with all pixels in colour 1. Text writes 3 for its strokes and 0 behind them, so both
// stand out from pixels it left alone.
class GraphicsText : public ::testing::Test {
 protected:
  void SetUp() override {
    test::expectDone(screen.setGraphicsMode(0));
    test::expectDone(screen.fillBox(0, 0, 319, 199, 1));
  }
  Screen screen;
};

TEST_F(GraphicsText, ACharacterReplacesItsWholeCellInColourThreeOnZero) {
  test::expectDone(screen.locate(2, 3));
  screen.printText("A", false);
  const Glyph& shape = glyph('A');
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      // The highest bit of a glyph row is its leftmost pixel: x = 0 tests bit 7, x = 7 tests bit
      // 0. Row 2, column 3 puts the cell's corner at pixel (16, 8).
      const bool lit = (shape[static_cast<std::size_t>(y)] << x & 0x80) != 0;
      ASSERT_EQ(screen.pixel(16 + x, 8 + y), lit ? 3 : 0) << x << "," << y;
    }
  }
  EXPECT_EQ(screen.pixel(15, 8), 1);
  EXPECT_EQ(screen.pixel(24, 8), 1);
  EXPECT_EQ(screen.pixel(16, 7), 1);
  EXPECT_EQ(screen.pixel(16, 16), 1);
  EXPECT_EQ(screen.cursorColumn(), 4);
}

TEST_F(GraphicsText, ScrollingMovesPixelRowsUpAndKeepsRowTwentyFive) {
  test::expectDone(screen.fillBox(0, 8, 319, 15, 2));     // text row 2
  test::expectDone(screen.fillBox(0, 192, 319, 199, 3));  // text row 25
  test::expectDone(screen.locate(24, 1));
  screen.printText("", true);
  for (int x = 0; x < Screen::width; x += 7) {
    EXPECT_EQ(screen.pixel(x, 0), 2);    // row 2 moved to row 1
    EXPECT_EQ(screen.pixel(x, 8), 1);    // row 3 moved to row 2
    EXPECT_EQ(screen.pixel(x, 184), 0);  // row 24 is blank
    EXPECT_EQ(screen.pixel(x, 191), 0);
    EXPECT_EQ(screen.pixel(x, 192), 3);  // row 25 stays
  }
  EXPECT_EQ(screen.cursorRow(), 24);
}

TEST_F(GraphicsText, EveryChangeCountsAVersion) {
  std::uint64_t seen = screen.version();
  // Compares with the version last seen and then adopts the current one, so each check covers just
  // the calls since the check before.
  const auto changed = [&] {
    const bool moved = screen.version() != seen;
    seen = screen.version();
    return moved;
  };
  SpriteImage image;
  image.capacity = 100;
  test::expectDone(screen.captureImage(0, 0, 3, 3, image));
  EXPECT_FALSE(changed());
  test::expectDone(screen.putImage(0, 0, image));
  EXPECT_TRUE(changed());
  screen.printText("A", false);
  EXPECT_TRUE(changed());
  test::expectDone(screen.setPalette(0, 1));
  EXPECT_TRUE(changed());
  test::expectDone(screen.floodFill(100, 100, 2, 2));
  EXPECT_TRUE(changed());
  screen.clear();
  EXPECT_TRUE(changed());
}

}  // namespace
}  // namespace varlok
