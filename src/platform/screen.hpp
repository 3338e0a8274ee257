#pragma once
// The colour graphics adapter's two screens: the 40x25 text screen and the
// 320x200 four-colour graphics screen, with one cursor, the pen colour and the
// graphics point. Every operation changes the screen at once; one given
// arguments out of range changes nothing and returns the machine's message
// (a Refusal), otherwise nothing. Nothing here costs game time: the Machine
// charges its cost table around these calls.
#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

#include "platform/failure.hpp"
#include "platform/pixel_rows.hpp"
#include "platform/sprite_image.hpp"

namespace varlok {

enum class ScreenMode { text, graphics };

struct TextCell {
  std::uint8_t character = ' ';  // code page 437
  std::uint8_t foreground = 7;   // 0-15, 16-31 the same colour blinking
  std::uint8_t background = 0;   // 0-7
  bool operator==(const TextCell&) const = default;
};

template <class Archive, class Cell>
requires std::same_as<std::remove_const_t<Cell>, TextCell>
void transfer(Archive& a, Cell& cell) { a(cell.character), a(cell.foreground), a(cell.background); }

class Screen {
 public:
  static constexpr int width = 320;
  static constexpr int height = 200;
  static constexpr int rows = 25;
  static constexpr int columns = 40;

  // Mode changes and clearing (the title and the graphics set-up).
  void setTextMode();
  [[nodiscard]] Refusal setGraphicsMode(int monochrome);
  void clear();
  [[nodiscard]] Refusal setTextColour(int colour);
  [[nodiscard]] Refusal setPalette(int background, int palette);

  // Text at the cursor, on whichever screen is showing.
  [[nodiscard]] Refusal locate(int row, int column);
  void printText(std::string_view text, bool endLine);
  void printNumber(float value, bool endLine);

  // Drawing on the graphics screen (sprite building and the playfield).
  [[nodiscard]] Refusal setPixel(int x, int y, int colour);
  [[nodiscard]] Refusal drawLine(int x1, int y1, int x2, int y2, int colour);
  [[nodiscard]] Refusal drawLineTo(int x2, int y2, int colour);  // starts at the graphics point
  [[nodiscard]] Refusal fillBox(int x1, int y1, int x2, int y2, int colour);
  [[nodiscard]] Refusal drawCircle(int cx, int cy, int radius, int colour);
  [[nodiscard]] Refusal drawArc(int cx, int cy, int radius, int colour, float start, float end);
  [[nodiscard]] Refusal floodFill(int x, int y, int paint, int border);

  // Images: every moving object is drawn and erased with putImage.
  [[nodiscard]] Refusal captureImage(int x1, int y1, int x2, int y2, SpriteImage& image) const;
  [[nodiscard]] Refusal putImage(int x, int y, const SpriteImage& image);

  // What hosts, dumps and tests read.
  ScreenMode mode() const { return mode_; }
  bool monochrome() const { return monochrome_; }
  int palette() const { return palette_ % 2; }
  int background() const { return background_; }
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }
  int penColour() const { return pen_; }
  std::uint8_t pixel(int x, int y) const { return pixels_[static_cast<std::size_t>(y * width + x)]; }
  // The graphics screen's colour numbers, row by row, where they are kept.
  std::span<const std::uint8_t, width * height> pixels() const { return pixels_; }
  TextCell cell(int row, int column) const {
    return cells_[static_cast<std::size_t>((row - 1) * columns + column - 1)];
  }
  // Counts every change, so a host can skip a frame that shows nothing new.
  std::uint64_t version() const { return version_; }

  // The screen as 320x200 colour numbers: 0-3 on the graphics screen; on the
  // text screen 0-15, the glyphs drawn 8x8 per cell, blinking characters
  // shown in their colour while blinkOn and as background otherwise.
  void render(std::array<std::uint8_t, width * height>& out, bool blinkOn) const;

  // Its fields in order, for snapshots that leave the process
  // (platform/byte_stream.hpp).
  template <class Archive, class Self>
  requires std::same_as<std::remove_const_t<Self>, Screen>
  friend void transfer(Archive& a, Self& s) {
    a(s.mode_), a(s.monochrome_), a(s.palette_), a(s.background_), a(s.textColour_);
    a(s.cursorRow_), a(s.cursorColumn_), a(s.pen_), a(s.pointX_), a(s.pointY_);
    a(s.version_), a(s.pixels_), a(s.cells_);
  }

 private:
  static constexpr int cellSize = 8;  // a character cell is 8x8 pixels

  void writeCharacter(std::uint8_t character);
  void newLine();
  void scrollUp();
  void blankRows(int firstRow, int lastRow);  // text cells, in the current colours
  [[nodiscard]] Refusal usePen(int colour);   // a colour of 4 or more keeps the pen as it is
  void plot(int x, int y);                    // with the pen colour, skipping points off the screen
  void traceCircle(int cx, int cy, int radius, int n, int first, int last);

  ScreenMode mode_ = ScreenMode::text;
  bool monochrome_ = false;
  int palette_ = 0;
  int background_ = 0;
  int textColour_ = 7;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  int pen_ = 3;
  int pointX_ = 0;
  int pointY_ = 0;
  std::uint64_t version_ = 0;
  std::array<std::uint8_t, width * height> pixels_{};
  std::array<TextCell, rows * columns> cells_{};
};

inline Refusal Screen::putImage(int x, int y, const SpriteImage& image) {
  const int w = image.width;
  const int h = image.height;
  if (x < 0 || y < 0 || w < 0 || h < 0 || w > width - x || h > height - y ||
      image.pixels.size() != static_cast<std::size_t>(w * h)) [[unlikely]] {
    return illegalFunctionCall;
  }
  pixel_rows::xorRectangle(pixels_.data() + y * width + x, width, image.pixels.data(), w, h);
  ++version_;
  return nullptr;
}

}  // namespace varlok
