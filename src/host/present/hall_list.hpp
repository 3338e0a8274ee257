#pragma once
// The hall of fame's list as the window shows it: the best games with their
// rank, score, date, length and colour, drawn over the picture in the
// machine's own 8x8 glyphs, white on a black box, one row marked; never into
// the machine's screen, screenshots or videos.
#include <cstdint>
#include <string>
#include <vector>

#include "host/present/colours.hpp"

namespace varlok {

// One kept game as a row of the list.
struct HallRow {
  std::int64_t id = 0;
  std::int64_t score = 0;
  std::string date;  // as the player reads it: "2024-05-01"
  double seconds = 0;
  bool colour = true;
  bool operator==(const HallRow&) const = default;
};

// The list as shown: the rows, best first, the one marked, or why there are
// none.
struct HallView {
  std::vector<HallRow> rows{};
  std::size_t marked = 0;
  std::string failure{};
  bool operator==(const HallView&) const = default;
};

// The lines of the box, from its title to its keys; `markedLine` is set to
// the line of the marked row, or to the lines' count when none is.
std::vector<std::string> hallLines(const HallView& view, std::size_t& markedLine);

// Draws the box over `picture`.
void drawHall(const HallView& view, Picture& picture);

}  // namespace varlok
