#pragma once
// F12's screenshots: the picture as shown, at the 4:3 shape the screen was
// made for and sharp, 1600x1200 (each screen pixel 5x6), saved as the next
// free varlok-NNNN.png of a folder. (--dump-screen keeps the screen's own
// 320x200.)
#include <filesystem>
#include <string>

#include "host/present/colours.hpp"

namespace varlok {

inline constexpr int screenshotWidth = 1600;
inline constexpr int screenshotHeight = 1200;

struct Screenshot {
  std::filesystem::path saved;  // empty when none was saved
  std::string failure;          // then why not, one line
};

// Saves the screenshot into `folder`, made when it is missing.
Screenshot saveScreenshot(const Picture& picture, const std::filesystem::path& folder);

// A file's path as the player reads it: in the home folder `home` (none:
// null) as "~/...", in the current folder as its name alone.
std::string shownPath(const std::filesystem::path& path, const char* home);

}  // namespace varlok
