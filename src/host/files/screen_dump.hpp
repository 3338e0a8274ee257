#pragma once
// Screen dumps: ".png" the colours as shown, ".pgm" the colour number of each
// pixel (0-3 graphics, 0-15 text).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/present/colours.hpp"
#include "platform/screen.hpp"

namespace varlok {

// The dump's bytes, in the format the name's ending says; throws
// std::runtime_error with one line for any other ending.
std::vector<std::uint8_t> screenDump(const Screen& screen, const std::string& name);
// The picture as shown, as a .png file's bytes.
std::vector<std::uint8_t> encodePng(const Picture& picture);
// Any `width` x `height` RGB pixels, row by row, as a .png file's bytes;
// throws std::runtime_error with one line.
std::vector<std::uint8_t> encodePng(std::span<const Rgb> pixels, int width, int height);
// Whether this build writes .png files: it needs libpng.
bool writesPng();

}  // namespace varlok
