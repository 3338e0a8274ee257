// Text at the cursor: characters, line ends and scrolling, on whichever
// screen is showing.
#include <algorithm>

#include "platform/glyphs.hpp"
#include "platform/number_format.hpp"
#include "platform/screen.hpp"

namespace varlok {

namespace {

constexpr int scrolledRows = 24;         // rows 1-24 scroll; row 25 stays where it is
constexpr int textColourOnGraphics = 3;  // characters on the graphics screen: colour 3 on 0

}  // namespace

void Screen::printText(std::string_view text, bool endLine) {
  // An item that does not fit in the rest of the row starts on the next one.
  const auto room = static_cast<std::size_t>(columns + 1 - cursorColumn_);
  if (text.size() > room && cursorColumn_ != 1) newLine();
  for (const char character : text) writeCharacter(static_cast<std::uint8_t>(character));
  if (endLine) newLine();
  ++version_;
}

void Screen::printNumber(float value, bool endLine) { printText(formatNumber(value), endLine); }

void Screen::writeCharacter(std::uint8_t character) {
  if (mode_ == ScreenMode::graphics) {
    const Glyph& shape = glyph(character);
    std::uint8_t* line = &pixels_[static_cast<std::size_t>(((cursorRow_ - 1) * width + cursorColumn_ - 1) * cellSize)];
    for (const std::uint8_t bits : shape) {
      for (int dot = 0; dot < cellSize; ++dot) {
        line[dot] = (bits << dot & 0x80) != 0 ? textColourOnGraphics : 0;
      }
      line += width;
    }
  } else {
    cells_[static_cast<std::size_t>((cursorRow_ - 1) * columns + cursorColumn_ - 1)] = {
        character, static_cast<std::uint8_t>(textColour_), 0};
  }
  if (cursorColumn_ == columns) {
    newLine();
  } else {
    ++cursorColumn_;
  }
}

void Screen::newLine() {
  cursorColumn_ = 1;
  if (cursorRow_ >= scrolledRows) {
    scrollUp();
    cursorRow_ = scrolledRows;
  } else {
    ++cursorRow_;
  }
}

void Screen::scrollUp() {
  if (mode_ == ScreenMode::graphics) {
    constexpr std::size_t rowPixels = width * cellSize;
    const auto first = pixels_.begin();
    std::copy(first + rowPixels, first + scrolledRows * rowPixels, first);
    std::fill(first + (scrolledRows - 1) * rowPixels, first + scrolledRows * rowPixels, std::uint8_t{0});
  } else {
    const auto first = cells_.begin();
    std::copy(first + columns, first + scrolledRows * columns, first);
    blankRows(scrolledRows, scrolledRows);
  }
}

void Screen::blankRows(int firstRow, int lastRow) {
  const TextCell blank{' ', static_cast<std::uint8_t>(textColour_), 0};
  std::fill(cells_.begin() + (firstRow - 1) * columns, cells_.begin() + lastRow * columns, blank);
}

}  // namespace varlok
