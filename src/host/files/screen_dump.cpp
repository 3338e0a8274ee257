/*
 * Renders a screen into memory as the bytes of an image file, the name's ending choosing the
 * format; nothing is opened or written under that name here.
 */
#include "host/files/screen_dump.hpp"

#include <array>
#include <memory>
#include <stdexcept>
#include <string>

namespace varlok {
namespace {

std::vector<std::uint8_t> pgm(const Screen& screen) {
  std::array<std::uint8_t, Screen::width * Screen::height> numbers;
  screen.render(numbers, true);
  // With a maximum value of 15, below 256, PGM holds each pixel in one byte, so the numbers can
  // follow the header unchanged.
  const std::string header = "P5\n" + std::to_string(Screen::width) + ' ' + std::to_string(Screen::height) + "\n15\n";
  std::vector<std::uint8_t> bytes(header.begin(), header.end());
  bytes.insert(bytes.end(), numbers.begin(), numbers.end());
  return bytes;
}

}  // namespace

std::vector<std::uint8_t> screenDump(const Screen& screen, const std::string& name) {
  if (name.ends_with(".png")) {
    auto picture = std::make_unique<Picture>();
    renderPicture(screen, true, *picture);
    return encodePng(*picture);
  }
  if (name.ends_with(".pgm")) return pgm(screen);
  throw std::runtime_error(name + ": a screen dump is .png or .pgm");
}

}  // namespace varlok
