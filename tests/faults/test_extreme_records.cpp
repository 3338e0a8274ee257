// Records at the edges of the file's number format: the title reads them to
// the nearest single and the status line prints them as the machine prints
// any number, which puts a long one on the next row.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game_run.hpp"
#include "platform/screen.hpp"
#include "support/temp_dir.hpp"

namespace varlok::faults {
namespace {

// The pixels of the text cells from (row, column) on, `length` of them, as
// drawn on one screen and on another.
void expectSameCells(const Screen& expected, const Screen& actual, int row, int column, int length) {
  for (int cell = 0; cell < length; ++cell) {
    const int x0 = (column - 1 + cell) * 8;
    const int y0 = (row - 1) * 8;
    for (int y = y0; y < y0 + 8; ++y) {
      for (int x = x0; x < x0 + 8; ++x) {
        if (expected.pixel(x, y) != actual.pixel(x, y)) {
          ADD_FAILURE() << "row " << row << ", column " << column + cell << " differs at x " << x << ", y " << y;
          return;
        }
      }
    }
  }
}

TEST(ExtremeRecords, AreReadExactlyAndShownOnTheStatusLine) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    float value;        // (1/2 + m/2^24) x 2^(e-128), worked out by hand
    std::string shown;  // seven significant digits
    int row, column;    // where the number lands after "HIGH " at row 1, column 27
  };
  const Case cases[] = {
      // Sign bit set: minus fifty thousand fits the row.
      {{0x00, 0x50, 0xC3, 0x90}, -50000.0f, "-50000 ", 1, 32},
      // Exponent byte 1: 2^-128, a subnormal single.
      {{0x00, 0x00, 0x00, 0x01}, std::ldexp(1.0f, -128), " 2.938736E-39 ", 2, 1},
      // Exponent byte 1, every mantissa bit: (1 - 2^-24) x 2^-127 rounds to
      // the nearest subnormal, 2^-127.
      {{0xFF, 0xFF, 0x7F, 0x01}, std::ldexp(1.0f, -127), " 5.877472E-39 ", 2, 1},
      // Exponent byte 255: 2^126 and the largest, (1 - 2^-24) x 2^127.
      {{0x00, 0x00, 0x00, 0xFF}, std::ldexp(1.0f, 126), " 8.507059E+37 ", 2, 1},
      {{0xFF, 0xFF, 0x7F, 0xFF}, std::ldexp(16777215.0f, 103), " 1.701412E+38 ", 2, 1},
      {{0xFF, 0xFF, 0xFF, 0xFF}, -std::ldexp(16777215.0f, 103), "-1.701412E+38 ", 2, 1},
      // Exponent byte 0 is 0, whatever the other bytes.
      {{0xFF, 0xFF, 0xFF, 0x00}, 0.0f, " 0 ", 1, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    test::TempDir folder;
    const auto hiscore = folder.path() / "HISCORE";
    auto bytes = c.bytes;
    bytes.resize(20, ' ');
    test::writeBytes(hiscore, bytes);

    // Two polls: the title's answers; the first player phase is drawn.
    const auto run = runGame(hiscore, idleGame(), 2);
    ASSERT_EQ(run->why(), "maxPolls");
    EXPECT_EQ(run->state().highScore, c.value);

    Screen expected;
    ASSERT_EQ(expected.setGraphicsMode(0), nullptr);
    ASSERT_EQ(expected.locate(1, 27), nullptr);
    expected.printText("HIGH ", false);
    expected.printText(c.shown, false);
    expectSameCells(expected, run->machine().screen(), 1, 27, 5);
    expectSameCells(expected, run->machine().screen(), c.row, c.column, static_cast<int>(c.shown.size()));
    EXPECT_TRUE(test::readBytes(hiscore) == bytes) << "reading changes nothing";
  }
}

}  // namespace
}  // namespace varlok::faults
