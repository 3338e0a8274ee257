#pragma once
// A captured rectangle of graphics pixels, put back by exclusive-or.
#include <cstdint>
#include <vector>

namespace varlok {

struct SpriteImage {
  int capacity = 0;  // bytes reserved for the packed form; fixed when declared
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // colour numbers 0-3, row by row

  // The packed form: two 16-bit words (width in bits, height) and h rows of
  // ceil(2w/8) bytes, four pixels a byte.
  int packedSize() const { return 4 + (2 * width + 7) / 8 * height; }
  std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }

  bool operator==(const SpriteImage&) const = default;
};

}  // namespace varlok
