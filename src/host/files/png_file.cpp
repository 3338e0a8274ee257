/*
 * Encodes pixels as a PNG in memory with libpng's simplified interface, which is called twice:
 * once for the size, once for the bytes.
 */
#include <png.h>

#include <stdexcept>
#include <vector>

#include "host/files/screen_dump.hpp"

namespace varlok {

bool writesPng() { return true; }

std::vector<std::uint8_t> encodePng(const Picture& picture) {
  return encodePng(picture, Screen::width, Screen::height);
}

// pixels must hold width * height entries, as libpng reads that many from rows.
std::vector<std::uint8_t> encodePng(std::span<const Rgb> pixels, int width, int height) {
  std::vector<png_byte> rows(pixels.size() * 3);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    // Each cast keeps the low byte: 0xAA5500 becomes AA, 55, 00.
    rows[i * 3] = static_cast<png_byte>(pixels[i] >> 16);
    rows[i * 3 + 1] = static_cast<png_byte>(pixels[i] >> 8);
    rows[i * 3 + 2] = static_cast<png_byte>(pixels[i]);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // A row stride of 0 means rows packed without gaps.
  if (!png_image_write_get_memory_size(image, size, 0, rows.data(), 0, nullptr)) {
    throw std::runtime_error(std::string("cannot encode a .png: ") + image.message);
  }
  std::vector<std::uint8_t> bytes(size);
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, rows.data(), 0, nullptr)) {
    throw std::runtime_error(std::string("cannot encode a .png: ") + image.message);
  }
  // The second call sets size to the bytes it wrote.
  bytes.resize(size);
  return bytes;
}

}  // namespace varlok
