/*
 * Builds the hall of fame's box as plain text first and then paints it. hallLines chooses between
 * a failure, a hint for an empty hall and the table of games, and adds the key hints below.
 * drawHall sizes the box from those lines, fills it black and sets the glyphs pixel by pixel
 * straight into the caller's picture.
 */
#include "host/present/hall_list.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/present/notice_overlay.hpp"
#include "platform/glyphs.hpp"

namespace varlok {
namespace {

constexpr Rgb letterColour = 0xFFFFFF;
constexpr Rgb boxColour = 0x000000;
constexpr int cell = 8;
// The box's first text row, in the screen's rows of text.
constexpr int topRow = 3;

std::string rowLine(std::size_t rank, const HallRow& row) {
  // Rounded before it is split, so the seconds never show as 60: 59.6 becomes 60 and prints as
  // 1:00.
  const auto whole = static_cast<long long>(std::lround(row.seconds));
  char line[160];
  // Fixed widths keep the columns under the heading; a usual colour row comes to 37 characters.
  std::snprintf(line, sizeof line, "%2zu %7lld  %-10.10s %3lld:%02lld  %s", rank, static_cast<long long>(row.score),
                row.date.c_str(), whole / 60, whole % 60, row.colour ? "colour" : "b&w");
  return line;
}

}  // namespace

std::vector<std::string> hallLines(const HallView& view, std::size_t& markedLine) {
  std::vector<std::string> lines{"HALL OF FAME", ""};
  markedLine = view.rows.size();
  if (!view.failure.empty()) {
    // A failure hides any rows. noticeLayout wraps it to the screen's width and leaves only
    // characters the glyphs have.
    for (std::string& line : noticeLayout(view.failure)) lines.push_back(std::move(line));
  } else if (view.rows.empty()) {
    lines.insert(lines.end(), {"No game kept yet:", "every game you finish", "is kept here."});
  } else {
    lines.push_back(" #   SCORE  DATE        TIME  COLOUR");
    for (std::size_t rank = 0; rank < view.rows.size(); ++rank) {
      if (rank == view.marked) markedLine = lines.size();
      lines.push_back(rowLine(rank + 1, view.rows[rank]));
    }
  }
  lines.insert(lines.end(), {"", "Up, Down: choose   Enter: watch", "S: save as key script   Esc: back"});
  if (markedLine == view.rows.size()) markedLine = lines.size();
  return lines;
}

void drawHall(const HallView& view, Picture& picture) {
  std::size_t marked = 0;
  const std::vector<std::string> lines = hallLines(view, marked);
  std::size_t widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, line.size());
  // One cell of margin on each side. A widest line of 37 gives 39 columns of the screen's 40, so
  // left is 0 and the box 312 pixels wide; 38 characters fill the screen.
  const int columns = static_cast<int>(widest) + 2;
  const int left = cell * ((Screen::width / cell - columns) / 2);
  const int top = cell * topRow;
  const int width = cell * columns;
  const int height = cell * (static_cast<int>(lines.size()) + 2);
  const auto at = [&](int x, int y) -> Rgb& { return picture[static_cast<std::size_t>(y * Screen::width + x)]; };
  // Rows are clipped at the screen's bottom, as writing past it would leave the picture's array.
  for (int y = top; y < std::min(top + height, Screen::height); ++y) {
    for (int x = left; x < left + width; ++x) at(x, y) = boxColour;
  }
  for (std::size_t number = 0; number < lines.size(); ++number) {
    const std::string& line = lines[number];
    const int lineTop = top + cell * (static_cast<int>(number) + 1);
    if (lineTop + cell > Screen::height) break;
    // The title in the middle, the rest from the box's left.
    const int lineLeft = number == 0 ? left + (width - cell * static_cast<int>(line.size())) / 2 : left + cell;
    // The marked row shows black on white, across the box.
    const bool inverse = number == marked;
    if (inverse) {
      for (int y = lineTop; y < lineTop + cell; ++y) {
        // The bar reaches half a cell past the text on each side, leaving a black edge of the box.
        for (int x = left + cell / 2; x < left + width - cell / 2; ++x) at(x, y) = letterColour;
      }
    }
    for (std::size_t column = 0; column < line.size(); ++column) {
      const Glyph& drawn = glyph(static_cast<std::uint8_t>(line[column]));
      for (int row = 0; row < 8; ++row) {
        for (int bit = 0; bit < 8; ++bit) {
          // The top bit is the leftmost pixel. Clear bits are skipped, so the box or the bar
          // painted earlier shows through.
          if ((drawn[static_cast<std::size_t>(row)] & (0x80 >> bit)) != 0) {
            at(lineLeft + cell * static_cast<int>(column) + bit, lineTop + row) = inverse ? boxColour : letterColour;
          }
        }
      }
    }
  }
}

}  // namespace varlok
