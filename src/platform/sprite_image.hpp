#pragma once
// A captured rectangle of graphics pixels, put back by exclusive-or.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <type_traits>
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

template <class Archive, class Image>
requires std::same_as<std::remove_const_t<Image>, SpriteImage>
void transfer(Archive& a, Image& image) {
  a(image.capacity), a(image.width), a(image.height), a(image.pixels);
  if constexpr (!std::is_const_v<Image>) {
    const bool whole =
        image.width >= 0 && image.height >= 0 &&
        image.pixels.size() == static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    if (!whole) a.fail();
  }
}

}  // namespace varlok
