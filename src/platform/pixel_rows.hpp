#pragma once
// Exclusive-or of a rectangle of pixels, one byte each, a machine word at a
// time: what putting an image does to the screen.
#include <cstdint>
#include <cstring>

namespace varlok::pixel_rows {

template <typename Word>
Word load(const std::uint8_t* at) {
  Word word;
  std::memcpy(&word, at, sizeof word);  // free of alignment and aliasing rules: a plain load
  return word;
}

template <typename Word>
void store(std::uint8_t* at, Word word) {
  std::memcpy(at, &word, sizeof word);
}

// Rows of at least one word: whole words from the left and one last word
// that ends with the row, overlapping the word before it. The last word is
// read before any other word of its row is written, so the pixels both words
// hold come out the same from either, and no read waits on a store it
// partly overlaps. Nothing beyond the rectangle is read or written.
template <typename Word>
void xorRows(std::uint8_t* to, int stride, const std::uint8_t* from, int w, int h) {
  constexpr int size = sizeof(Word);
  const int lead = (w - 1) / size;  // whole words before the last
  const int last = w - size;        // where the last word starts
  const std::uint8_t* const end = from + w * h;
  // Every sprite of the game is at most two words wide: those rows go
  // without an inner loop.
  if (lead == 0) {
    for (; from != end; from += w, to += stride) store<Word>(to, load<Word>(to) ^ load<Word>(from));
  } else if (lead == 1) {
    for (; from != end; from += w, to += stride) {
      const Word tail = load<Word>(to + last) ^ load<Word>(from + last);
      store<Word>(to, load<Word>(to) ^ load<Word>(from));
      store<Word>(to + last, tail);
    }
  } else {
    for (; from != end; from += w, to += stride) {
      const Word tail = load<Word>(to + last) ^ load<Word>(from + last);
      for (int at = 0; at < lead * size; at += size) store<Word>(to + at, load<Word>(to + at) ^ load<Word>(from + at));
      store<Word>(to + last, tail);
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
