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
  // Green and brown are within one level of each other, so a bat or a bomb
  // would vanish against the sky: the shades keep the colours' order of
  // brightness but stand at least minimumGreyStep apart, each as near its own
  // brightness as that allows.
  std::array<std::size_t, 4> order;
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return brightness(colours[a]) < brightness(colours[b]); });
  std::array<unsigned, 4> level{};
  for (std::size_t rank = 0; rank < 4; ++rank) {
    const std::size_t i = order[rank];
    level[i] = brightness(colours[i]);
    if (rank == 0) continue;
    const std::size_t darker = order[rank - 1];
    // The same colour twice is the same shade.
    if (colours[i] == colours[darker]) {
      level[i] = level[darker];
    } else {
      level[i] = std::max(level[i], level[darker] + minimumGreyStep);
    }
  }
  // Pushed past white: the brightest stays white and the rest step down.
  for (std::size_t rank = 4; rank-- > 0;) {
    const std::size_t i = order[rank];
    if (rank == 3) {
      level[i] = std::min(level[i], 255u);
    } else if (colours[i] == colours[order[rank + 1]]) {
      level[i] = level[order[rank + 1]];
    } else {
      level[i] = std::min(level[i], level[order[rank + 1]] - minimumGreyStep);
    }
  }
  std::array<Rgb, 4> shades{};
  for (std::size_t i = 0; i < 4; ++i) shades[i] = grey(level[i]);
  return shades;
}

void renderPicture(const Screen& screen, bool blinkOn, Picture& out) {
  std::array<std::uint8_t, Screen::width * Screen::height> numbers;
  screen.render(numbers, blinkOn);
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
  for (std::size_t i = 0; i < numbers.size(); ++i) out[i] = shown[numbers[i] & 15];
}

}  // namespace varlok
