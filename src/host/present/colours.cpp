#include "host/present/colours.hpp"

#include <algorithm>
#include <numeric>

namespace varlok {
namespace {

constexpr std::array<Rgb, 16> textColours{
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Colours 1-3 of each palette as text colour numbers: green, red, brown;
// cyan, magenta, light grey.
constexpr std::array<std::array<int, 3>, 2> paletteColours{{{2, 4, 6}, {3, 5, 7}}};

// Brightness 0-255 as a monochrome monitor shows it.
unsigned brightness(Rgb colour) {
  const unsigned r = colour >> 16 & 0xFF;
  const unsigned g = colour >> 8 & 0xFF;
  const unsigned b = colour & 0xFF;
  return (299 * r + 587 * g + 114 * b + 500) / 1000;
}

Rgb grey(unsigned level) { return level << 16 | level << 8 | level; }

Rgb textColour(int colour) { return textColours[static_cast<std::size_t>(colour & 15)]; }

}  // namespace

bool blinkOn(GameTime now) {
  const GameTime frames = now * 60 / timerHz;
  return frames / 16 % 2 == 0;
}

std::array<Rgb, 4> greyShades(const std::array<Rgb, 4>& colours) {
  // Green and brown are within one level of brightness of each other: by
  // their ranks, not their brightness, a bat or a bomb stands out against
  // black and against the sky.
  std::array<std::size_t, 4> order;
  std::iota(order.begin(), order.end(), 0);
  // Brightest first; equal colours side by side.
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const unsigned first = brightness(colours[a]);
    const unsigned second = brightness(colours[b]);
    return first != second ? first > second : colours[a] > colours[b];
  });
  std::array<Rgb, 4> shades{};
  std::size_t level = greyLevels.size() - 1;
  for (std::size_t rank = 0; rank < order.size(); ++rank) {
    const std::size_t i = order[rank];
    if (rank > 0 && colours[i] != colours[order[rank - 1]]) --level;
    // Black stays black, and nothing else turns black.
    shades[i] = greyLevels[brightness(colours[i]) == 0 ? 0 : std::max<std::size_t>(level, 1)];
  }
  return shades;
}

std::array<Rgb, 16> shownColours(const Screen& screen) {
  std::array<Rgb, 16> shown{};
  if (screen.mode() == ScreenMode::graphics) {
    std::array<Rgb, 4> four{textColour(screen.background())};
    for (std::size_t i = 0; i < 3; ++i)
      four[i + 1] = textColour(paletteColours[static_cast<std::size_t>(screen.palette())][i]);
    if (screen.monochrome()) four = greyShades(four);
    std::copy(four.begin(), four.end(), shown.begin());
  } else {
    shown = textColours;
    if (screen.monochrome()) {
      for (Rgb& colour : shown) colour = grey(brightness(colour));
    }
  }
  return shown;
}

void renderPicture(const Screen& screen, bool blinkOn, Picture& out) {
  std::array<std::uint8_t, Screen::width * Screen::height> numbers;
  screen.render(numbers, blinkOn);
  const std::array<Rgb, 16> shown = shownColours(screen);
  for (std::size_t i = 0; i < numbers.size(); ++i) out[i] = shown[numbers[i] & 15];
}

}  // namespace varlok
