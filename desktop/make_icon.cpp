// varlok_icon: draws the menu entry's icons at build time, a bat as the game
// itself builds and colours it, centred on a transparent square and scaled
// up by whole pixels (nearest neighbour), so the icon is the game's own.
//
// usage: varlok_icon SIZE FILE.png
#include <png.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "host/present/colours.hpp"
#include "picture/sprites.hpp"
#include "platform/machine.hpp"

namespace {

using namespace varlok;

// The bat with its wings raised, in the colours of the game's first palette,
// as RGBA rows; colour 0 is transparent.
struct Bat {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rgba;  // 0xRRGGBBAA
};

Bat drawBat() {
  Machine machine;
  GameState state;
  machine.setGraphicsMode(0);
  machine.setPalette(0, 2);
  buildSprites(machine, state);
  const SpriteImage& image = state.imgBatA;
  machine.clearScreen();
  machine.putImage(0, 0, image);
  const auto picture = std::make_unique<Picture>();
  renderPicture(machine.screen(), true, *picture);
  Bat bat{image.width, image.height, {}};
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const bool drawn = machine.screen().pixel(x, y) != 0;
      bat.rgba.push_back(drawn ? (*picture)[static_cast<std::size_t>(y * Screen::width + x)] << 8 | 0xFF : 0);
    }
  }
  return bat;
}

bool writeIcon(const Bat& bat, int size, const std::string& path) {
  const int scale = size / bat.width;
  const int left = (size - bat.width * scale) / 2;
  const int top = (size - bat.height * scale) / 2;
  std::vector<png_byte> pixels(static_cast<std::size_t>(size * size * 4), 0);
  for (int y = 0; y < bat.height * scale; ++y) {
    for (int x = 0; x < bat.width * scale; ++x) {
      const std::uint32_t colour = bat.rgba[static_cast<std::size_t>(y / scale * bat.width + x / scale)];
      png_byte* pixel = &pixels[static_cast<std::size_t>(((top + y) * size + left + x) * 4)];
      for (int channel = 0; channel < 4; ++channel)
        pixel[channel] = static_cast<png_byte>(colour >> (24 - 8 * channel));
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGBA;
  return png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: varlok_icon SIZE FILE.png\n";
    return 2;
  }
  const Bat bat = drawBat();
  const int size = std::atoi(argv[1]);
  if (size < bat.width || size > 1024) {
    std::cerr << "varlok_icon: a size from " << bat.width << " to 1024, not " << argv[1] << '\n';
    return 2;
  }
  if (!writeIcon(bat, size, argv[2])) {
    std::cerr << "varlok_icon: cannot write " << argv[2] << '\n';
    return 1;
  }
  return 0;
}
