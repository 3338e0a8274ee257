#pragma once
// Exclusive-or of a rectangle of pixels, one byte each, a machine word at a
// time: what putting an image does to the screen.
#include <bit>
#include <cstdint>
#include <cstring>

namespace varlok::pixel_rows {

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
void xorRows(std::uint8_t* to, int stride, const std::uint8_t* from, int w, int h) {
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
    for (; from != end; from += w, to += stride) xorWord<Word>(to, from, mask);
  } else if (lead == 1) {
    for (; from != end; from += w, to += stride) {
      xorWord<Word>(to, from, all);
      xorWord<Word>(to + w - size, from + w - size, mask);
    }
  } else {
    for (; from != end; from += w, to += stride) {
      for (int at = 0; at < lead * size; at += size) xorWord<Word>(to + at, from + at, all);
      xorWord<Word>(to + w - size, from + w - size, mask);
    }
  }
}

// The w x h pixels at `from`, row after row, into the rows `stride` apart
// at `to`.
inline void xorRectangle(std::uint8_t* to, int stride, const std::uint8_t* from, int w, int h) {
  if (w >= 8) {
    xorRows<std::uint64_t>(to, stride, from, w, h);
  } else if (w >= 4) {
    xorRows<std::uint32_t>(to, stride, from, w, h);
  } else if (w >= 2) {
    xorRows<std::uint16_t>(to, stride, from, w, h);
  } else if (w == 1) {
    xorRows<std::uint8_t>(to, stride, from, w, h);
  }
}

}  // namespace varlok::pixel_rows
