#pragma once
// A panel of text over the whole picture as shown: the page's lists (the
// hall of fame) in the machine's own 8x8 glyphs, white on black, a line to
// a row of the screen's text, the chosen line black on white. Like a
// notice it is drawn into a copy that is only shown: the machine's screen,
// and so its dumps, never see it.
#include <string>
#include <vector>

#include "host/present/colours.hpp"

namespace varlok {

// Characters a row, and rows: the screen's text.
inline constexpr std::size_t panelColumns = Screen::width / 8;
inline constexpr std::size_t panelRows = Screen::height / 8;

struct TextPanel {
  // From the top; the rows below them stay blank. Characters beyond
  // printable ASCII show as "?"; what a row cannot hold is left out.
  std::vector<std::string> lines;
  int chosen = -1;  // the line shown black on white; -1 for none
  bool operator==(const TextPanel&) const = default;
};

void drawPanel(const TextPanel& panel, Picture& picture);

}  // namespace varlok
