/*
 * Blackens the whole picture, then paints the panel's lines from the top in 8x8 glyphs, swapping
 * the two colours for the chosen line.
 */
#include "host/web/text_panel.hpp"

#include <algorithm>

#include "platform/glyphs.hpp"

namespace varlok {

void drawPanel(const TextPanel& panel, Picture& picture) {
  constexpr Rgb letters = 0xFFFFFF;
  constexpr Rgb ground = 0x000000;
  picture.fill(ground);
  const std::size_t rows = std::min(panel.lines.size(), panelRows);
  for (std::size_t row = 0; row < rows; ++row) {
    const std::string& line = panel.lines[row];
    const bool chosen = static_cast<int>(row) == panel.chosen;
    const Rgb ink = chosen ? ground : letters;
    const Rgb paper = chosen ? letters : ground;
    // Runs the full width, with spaces after the text, so the chosen line's white bar reaches the
    // last column.
    for (std::size_t column = 0; column < panelColumns; ++column) {
      const char character = column < line.size() ? line[column] : ' ';
      const Glyph& drawn = glyph(static_cast<std::uint8_t>(character >= ' ' && character <= '~' ? character : '?'));
      for (std::size_t y = 0; y < 8; ++y) {
        Rgb* at = &picture[(row * 8 + y) * Screen::width + column * 8];
        // The highest bit is the leftmost pixel: 0xC0 inks x 0 and 1.
        for (int x = 0; x < 8; ++x) at[x] = (drawn[y] & (0x80 >> x)) != 0 ? ink : paper;
      }
    }
  }
}

}  // namespace varlok
