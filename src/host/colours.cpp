/*
 * Turns the game's screen into RGB pixels. The screen first renders colour numbers, then a table
 * of 16 colours built for the current mode translates them, so mode, palette and monochrome change
 * the table alone and not the loop over the pixels.
 */
#include "host/colours.hpp"

namespace varlok {
namespace {

constexpr std::array<Rgb, 16> textColours{
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Colours 1-3 of each palette as text colour numbers: green, red, brown;
// cyan, magenta, light grey.
constexpr std::array<std::array<int, 3>, 2> paletteColours{{{2, 4, 6}, {3, 5, 7}}};

// The weights add up to 1000 and the 500 rounds to the nearest level: 0x0000AA gives (114 * 170 +
// 500) / 1000 = 19, so 0x131313.
Rgb grey(Rgb colour) {
  const unsigned r = colour >> 16 & 0xFF;
  const unsigned g = colour >> 8 & 0xFF;
  const unsigned b = colour & 0xFF;
  const unsigned level = (299 * r + 587 * g + 114 * b + 500) / 1000;
  return level << 16 | level << 8 | level;
}

Rgb textColour(int colour) { return textColours[static_cast<std::size_t>(colour & 15)]; }

}  // namespace

void renderPicture(const Screen& screen, bool blinkOn, Picture& out) {
  std::array<std::uint8_t, Screen::width * Screen::height> numbers;
  screen.render(numbers, blinkOn);
  std::array<Rgb, 16> shown{};
  if (screen.mode() == ScreenMode::graphics) {
    shown[0] = textColour(screen.background());
    for (int i = 0; i < 3; ++i)
      shown[static_cast<std::size_t>(i + 1)] =
          textColour(paletteColours[static_cast<std::size_t>(screen.palette())][static_cast<std::size_t>(i)]);
  } else {
    shown = textColours;
  }
  if (screen.monochrome()) {
    for (Rgb& colour : shown) colour = grey(colour);
  }
  // The mask keeps the index inside the table; in graphics mode entries 4 to 15 stay black.
  for (std::size_t i = 0; i < numbers.size(); ++i) out[i] = shown[numbers[i] & 15];
}

}  // namespace varlok
