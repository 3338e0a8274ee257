#include <png.h>

#include <stdexcept>
#include <vector>

#include "host/files/screen_dump.hpp"

namespace varlok {
namespace {

png_image describe() {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = Screen::width;
  image.height = Screen::height;
  image.format = PNG_FORMAT_RGB;
  return image;
}

std::vector<png_byte> rowsOf(const Picture& picture) {
  std::vector<png_byte> rows(static_cast<std::size_t>(Screen::width * Screen::height * 3));
  for (std::size_t i = 0; i < picture.size(); ++i) {
    rows[i * 3] = static_cast<png_byte>(picture[i] >> 16);
    rows[i * 3 + 1] = static_cast<png_byte>(picture[i] >> 8);
    rows[i * 3 + 2] = static_cast<png_byte>(picture[i]);
  }
  return rows;
}

}  // namespace

bool writesPng() { return true; }

std::vector<std::uint8_t> encodePng(const Picture& picture) {
  const std::vector<png_byte> rows = rowsOf(picture);
  png_image image = describe();
  png_alloc_size_t size = 0;
  if (!png_image_write_get_memory_size(image, size, 0, rows.data(), 0, nullptr)) {
    throw std::runtime_error(std::string("cannot encode a .png: ") + image.message);
  }
  std::vector<std::uint8_t> bytes(size);
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, rows.data(), 0, nullptr)) {
    throw std::runtime_error(std::string("cannot encode a .png: ") + image.message);
  }
  bytes.resize(size);
  return bytes;
}

void writePng(const Picture& picture, const std::string& path) {
  const std::vector<png_byte> rows = rowsOf(picture);
  png_image image = describe();
  if (!png_image_write_to_file(&image, path.c_str(), 0, rows.data(), 0, nullptr))
    throw std::runtime_error("cannot write " + path);
}

}  // namespace varlok
