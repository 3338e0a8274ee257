#pragma once
// Screen dumps: ".png" the colours as shown, ".pgm" the colour number of each
// pixel (0-3 graphics, 0-15 text). Throws std::runtime_error with one line.
#include <string>

#include "host/colours.hpp"
#include "platform/screen.hpp"

namespace varlok {

void dumpScreen(const Screen& screen, const std::string& path);
// The picture as shown, for screenshots of the window.
void writePng(const Picture& picture, const std::string& path);
// Whether this build writes .png files: it needs libpng.
bool writesPng();

}  // namespace varlok
