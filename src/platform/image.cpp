// Images: captured rectangles of the graphics screen, put back by
// exclusive-or (screen.hpp, inline: putImage moves every object of the game
// and is the busiest operation of all).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "platform/screen.hpp"

namespace varlok {

namespace {

bool onScreen(int x, int y) { return x >= 0 && x < Screen::width && y >= 0 && y < Screen::height; }

}  // namespace

Refusal Screen::captureImage(int x1, int y1, int x2, int y2, SpriteImage& image) const {
  if (!onScreen(x1, y1) || !onScreen(x2, y2)) return illegalFunctionCall;
  const int left = std::min(x1, x2);
  const int top = std::min(y1, y2);
  SpriteImage captured;
  captured.capacity = image.capacity;
  captured.width = std::abs(x2 - x1) + 1;
  captured.height = std::abs(y2 - y1) + 1;
  if (captured.packedSize() > image.capacity) return illegalFunctionCall;

  captured.pixels.resize(static_cast<std::size_t>(captured.width * captured.height));
  auto out = captured.pixels.begin();
  for (int y = top; y < top + captured.height; ++y) {
    const auto row = pixels_.begin() + y * width + left;
    out = std::copy(row, row + captured.width, out);
  }
  image = std::move(captured);
  return nullptr;
}

}  // namespace varlok
