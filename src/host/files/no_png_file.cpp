#include <stdexcept>

#include "host/files/screen_dump.hpp"

namespace varlok {

// A build without libpng (the browser's) writes no .png files.
bool writesPng() { return false; }

std::vector<std::uint8_t> encodePng(const Picture&) { throw std::runtime_error("this build writes no .png files"); }

std::vector<std::uint8_t> encodePng(std::span<const Rgb>, int, int) {
  throw std::runtime_error("this build writes no .png files");
}

}  // namespace varlok
