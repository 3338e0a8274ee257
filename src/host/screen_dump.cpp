/*
 * Writes a screen to a file in the format its path ends in, compared with case: a PNG of the
 * rendered colours or a binary PGM of the raw numbers.
 */
#include "host/screen_dump.hpp"

#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "host/colours.hpp"

namespace varlok {
namespace {

bool endsWith(const std::string& text, const std::string& ending) {
  return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

[[noreturn]] void cannotWrite(const std::string& path) { throw std::runtime_error("cannot write " + path); }

void writePgm(const Screen& screen, const std::string& path) {
  std::array<std::uint8_t, Screen::width * Screen::height> numbers;
  screen.render(numbers, true);
  std::ofstream out(path, std::ios::binary);
  if (!out) cannotWrite(path);
  // The scale is 15 in graphics too, so colour numbers 0 to 3 come out dark in a viewer.
  out << "P5\n" << Screen::width << ' ' << Screen::height << "\n15\n";
  out.write(reinterpret_cast<const char*>(numbers.data()), static_cast<std::streamsize>(numbers.size()));
  // Flushed while a failure can still be thrown; the stream's destructor would drop it silently.
  if (!out.flush()) cannotWrite(path);
}

}  // namespace

void dumpScreen(const Screen& screen, const std::string& path) {
  if (endsWith(path, ".png")) {
    auto picture = std::make_unique<Picture>();
    renderPicture(screen, true, *picture);
    writePng(*picture, path);
  } else if (endsWith(path, ".pgm")) {
    writePgm(screen, path);
  } else {
    throw std::runtime_error(path + ": a screen dump is .png or .pgm");
  }
}

}  // namespace varlok
