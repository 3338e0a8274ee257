// Images: captured rectangles of the graphics screen, put back by
// exclusive-or, so that putting one twice at a place leaves the screen as it
// was. putImage moves every object of the game and is the busiest operation
// of all.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/failure.hpp"
#include "platform/screen.hpp"

namespace varlok {

namespace {

bool onScreen(int x, int y) { return x >= 0 && x < Screen::width && y >= 0 && y < Screen::height; }

// Exclusive-or of one machine word of pixels; memcpy keeps it free of
// alignment and aliasing rules and compiles to a plain load and store.
template <typename Word>
void xorWord(std::uint8_t* to, const std::uint8_t* from) {
  Word a;
  Word b;
  std::memcpy(&a, to, sizeof a);
  std::memcpy(&b, from, sizeof b);
  a ^= b;
  std::memcpy(to, &a, sizeof a);
}

// A row of `count` pixels, eight at a time and the rest in four, two and one:
// every sprite row is a few words, and nothing beyond the row is touched.
void xorRow(std::uint8_t* to, const std::uint8_t* from, int count) {
  int at = 0;
  for (; count - at >= 8; at += 8) xorWord<std::uint64_t>(to + at, from + at);
  if (count - at >= 4) {
    xorWord<std::uint32_t>(to + at, from + at);
    at += 4;
  }
  if (count - at >= 2) {
    xorWord<std::uint16_t>(to + at, from + at);
    at += 2;
  }
  if (count - at == 1) to[at] ^= from[at];
}

}  // namespace

void Screen::captureImage(int x1, int y1, int x2, int y2, SpriteImage& image) const {
  if (!onScreen(x1, y1) || !onScreen(x2, y2)) throw MachineFailure(illegalFunctionCall);
  const int left = std::min(x1, x2);
  const int top = std::min(y1, y2);
  SpriteImage captured;
  captured.capacity = image.capacity;
  captured.width = std::abs(x2 - x1) + 1;
  captured.height = std::abs(y2 - y1) + 1;
  if (captured.packedSize() > image.capacity) throw MachineFailure(illegalFunctionCall);

  captured.pixels.resize(static_cast<std::size_t>(captured.width * captured.height));
  auto out = captured.pixels.begin();
  for (int y = top; y < top + captured.height; ++y) {
    const auto row = pixels_.begin() + y * width + left;
    out = std::copy(row, row + captured.width, out);
  }
  image = std::move(captured);
}

void Screen::putImage(int x, int y, const SpriteImage& image) {
  const int w = image.width;
  const int h = image.height;
  if (x < 0 || y < 0 || w < 0 || h < 0 || w > width - x || h > height - y ||
      image.pixels.size() != static_cast<std::size_t>(w * h)) {
    throw MachineFailure(illegalFunctionCall);
  }
  const std::uint8_t* from = image.pixels.data();
  std::uint8_t* to = pixels_.data() + y * width + x;
  for (int row = 0; row < h; ++row) {
    xorRow(to, from, w);
    from += w;
    to += width;
  }
  ++version_;
}

}  // namespace varlok
