/*
 * Saves a picture as a PNG in steps that each need the one before: folder, reserved name, scaled
 * pixels, written file. A std::runtime_error while encoding or writing becomes text in the result,
 * and the reserved name is then removed. Paths for display are shortened by their text alone,
 * without looking at the disk.
 */
#include "host/files/screenshot.hpp"

#include <stdexcept>
#include <vector>

#include "host/files/numbered_name.hpp"
#include "host/files/output_file.hpp"
#include "host/files/screen_dump.hpp"
#include "host/present/scaler.hpp"

namespace varlok {

static_assert(screenshotWidth * 3 == screenshotHeight * 4 && screenshotWidth % Screen::width == 0 &&
                  screenshotHeight % Screen::height == 0,
              "the 4:3 shape in whole pixels");

Screenshot saveScreenshot(const Picture& picture, const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return {{}, "cannot make the folder " + folder.string() + ": " + error.message()};
  const NumberedName name = reserveNumberedName(folder, ".png");
  if (name.path.empty()) return {{}, name.failure};
  std::vector<Rgb> pixels(static_cast<std::size_t>(screenshotWidth * screenshotHeight));
  scalePicture(picture, screenshotWidth, screenshotHeight, pixels);
  std::string failure;
  try {
    // Declared inside the try, so it is destroyed before a failed file's name is removed below.
    OutputFile file(name.path.string(), "screenshot");
    file.write(encodePng(pixels, screenshotWidth, screenshotHeight));
    if (!file.complete()) failure = *file.failure();
  } catch (const std::runtime_error& refused) {
    failure = refused.what();
  }
  if (failure.empty()) return {name.path, {}};
  // The name reserved goes back.
  std::filesystem::remove(name.path, error);
  return {{}, failure};
}

std::string shownPath(const std::filesystem::path& path, const char* home) {
  if (path.parent_path() == "." || path.parent_path().empty()) return path.filename().string();
  if (home != nullptr && *home == '/') {
    // With home "/home/u", "/home/u/a.png" gives "a.png", while "/home/u2/a.png" gives
    // "../u2/a.png", whose leading ".." keeps the full path.
    const std::filesystem::path inHome = path.lexically_relative(home);
    if (!inHome.empty() && *inHome.begin() != "..") return (std::filesystem::path("~") / inHome).string();
  }
  return path.string();
}

}  // namespace varlok
