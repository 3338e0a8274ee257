/*
 * Switches between the two screens, sets colours and cursor, and turns the current screen into a
 * 320x200 picture of colour numbers. Pixels and text cells are stored separately, and the mode
 * decides which store clear and render use. Calls that can refuse check their arguments before
 * storing anything.
 */
#include "platform/screen.hpp"

#include "platform/glyphs.hpp"

namespace varlok {

void Screen::setTextMode() {
  mode_ = ScreenMode::text;
  textColour_ = 7;  // light grey on black
  cursorRow_ = 1;
  cursorColumn_ = 1;
  // Blank cells take the current text colour, so the colour must be reset before this.
  blankRows(1, rows);
  ++version_;
}

Refusal Screen::setGraphicsMode(int monochrome) {
  if (monochrome != 0 && monochrome != 1) return illegalFunctionCall;
  mode_ = ScreenMode::graphics;
  monochrome_ = monochrome == 1;
  pixels_.fill(0);
  cursorRow_ = 1;
  cursorColumn_ = 1;
  ++version_;
  return nullptr;
}

void Screen::clear() {
  if (mode_ == ScreenMode::graphics) {
    pixels_.fill(0);
  } else {
    blankRows(1, rows);
  }
  cursorRow_ = 1;
  cursorColumn_ = 1;
  ++version_;
}

Refusal Screen::setTextColour(int colour) {
  if (colour < 0 || colour > 31) return illegalFunctionCall;
  textColour_ = colour;
  ++version_;
  return nullptr;
}

Refusal Screen::setPalette(int background, int palette) {
  if (background < 0 || background > 255 || palette < 0 || palette > 255) return illegalFunctionCall;
  background_ = background;
  // Kept as given; palette() reduces it to 0 or 1, so 3 reads back as 1.
  palette_ = palette;
  ++version_;
  return nullptr;
}

Refusal Screen::locate(int row, int column) {
  if (row < 1 || row > rows || column < 1 || column > columns) return illegalFunctionCall;
  // The version stays the same because render does not draw the cursor.
  cursorRow_ = row;
  cursorColumn_ = column;
  return nullptr;
}

void Screen::render(std::array<std::uint8_t, width * height>& out, bool blinkOn) const {
  if (mode_ == ScreenMode::graphics) {
    out = pixels_;
    return;
  }
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const TextCell& text = cells_[static_cast<std::size_t>(row * columns + column)];
      const bool hidden = text.foreground >= 16 && !blinkOn;  // 16-31 blink
      // Foreground 20 shows as 4 while blinkOn, otherwise as the background.
      const auto foreground = static_cast<std::uint8_t>(hidden ? text.background : text.foreground & 15);
      const Glyph& shape = glyph(text.character);
      for (int line = 0; line < cellSize; ++line) {
        std::uint8_t* dots = &out[static_cast<std::size_t>((row * cellSize + line) * width + column * cellSize)];
        const std::uint8_t bits = shape[static_cast<std::size_t>(line)];
        for (int dot = 0; dot < cellSize; ++dot) {
          // Bit 7 is the leftmost dot: 0x41 lights dots 1 and 7.
          dots[dot] = (bits << dot & 0x80) != 0 ? foreground : text.background;
        }
      }
    }
  }
}

}  // namespace varlok
