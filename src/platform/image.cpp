// Images: captured rectangles of the graphics screen, put back by
// exclusive-or, so that putting one twice at a place leaves the screen as it
// was. putImage moves every object of the game and is the busiest operation
// of all.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/failure.hpp"
#include "platform/screen.hpp"

namespace varlok {

namespace {

bool onScreen(int x, int y) { return x >= 0 && x < Screen::width && y >= 0 && y < Screen::height; }

// Exclusive-or of the pixels of one machine word that `mask` keeps; memcpy
// keeps it free of alignment and aliasing rules and compiles to plain loads
// and a store.
template <typename Word>
void xorWord(std::uint8_t* to, const std::uint8_t* from, Word mask) {
  Word a;
  Word b;
  std::memcpy(&a, to, sizeof a);
  std::memcpy(&b, from, sizeof b);
  a ^= static_cast<Word>(b & mask);
  std::memcpy(to, &a, sizeof a);
}

// Rows of at least one word: whole words from the left, then one word that
// ends with the row and overlaps the words before it, its edge mask keeping
// only the pixels they left. No pixel is touched twice and nothing beyond
// the rectangle is read or written, whatever the width.
template <typename Word>
void xorRows(std::uint8_t* to, const std::uint8_t* from, int w, int h) {
  constexpr int size = sizeof(Word);
  const int lead = (w - 1) / size;   // whole words before the last
  const int left = w - lead * size;  // pixels the last word adds, 1 to size
  // The pixels lie in memory order, so on the little-endian machines this
  // builds for the last word's first pixels are its low bytes.
  static_assert(std::endian::native == std::endian::little);
  const auto mask = static_cast<Word>(~std::uint64_t{0} << 8 * (size - left));
  constexpr auto all = static_cast<Word>(~Word{0});
  const std::uint8_t* const end = from + w * h;
  // Every sprite of the game is at most two words wide: those rows go
  // without an inner loop.
  if (lead == 0) {
    for (; from != end; from += w, to += Screen::width) xorWord<Word>(to, from, mask);
  } else if (lead == 1) {
    for (; from != end; from += w, to += Screen::width) {
      xorWord<Word>(to, from, all);
      xorWord<Word>(to + w - size, from + w - size, mask);
    }
  } else {
    for (; from != end; from += w, to += Screen::width) {
      for (int at = 0; at < lead * size; at += size) xorWord<Word>(to + at, from + at, all);
      xorWord<Word>(to + w - size, from + w - size, mask);
    }
  }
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
  if (w >= 8) {
    xorRows<std::uint64_t>(to, from, w, h);
  } else if (w >= 4) {
    xorRows<std::uint32_t>(to, from, w, h);
  } else if (w >= 2) {
    xorRows<std::uint16_t>(to, from, w, h);
  } else if (w == 1) {
    xorRows<std::uint8_t>(to, from, w, h);
  }
  ++version_;
}

}  // namespace varlok
