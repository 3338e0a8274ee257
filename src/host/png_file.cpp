/*
 * Writes a picture as an RGB PNG by unpacking its pixels into bytes for libpng's simplified API.
 */
#include <png.h>

#include <stdexcept>
#include <vector>

#include "host/screen_dump.hpp"

namespace varlok {

bool writesPng() { return true; }

void writePng(const Picture& picture, const std::string& path) {
  std::vector<png_byte> rows(static_cast<std::size_t>(Screen::width * Screen::height * 3));
  for (std::size_t i = 0; i < picture.size(); ++i) {
    // Red, green, blue in that order: 0xAA5500 becomes AA, 55, 00, each cast keeping the low byte.
    rows[i * 3] = static_cast<png_byte>(picture[i] >> 16);
    rows[i * 3 + 1] = static_cast<png_byte>(picture[i] >> 8);
    rows[i * 3 + 2] = static_cast<png_byte>(picture[i]);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = Screen::width;
  image.height = Screen::height;
  image.format = PNG_FORMAT_RGB;
  // The stride of 0 tells libpng the rows are packed without padding, as filled above.
  if (!png_image_write_to_file(&image, path.c_str(), 0, rows.data(), 0, nullptr))
    throw std::runtime_error("cannot write " + path);
}

}  // namespace varlok
