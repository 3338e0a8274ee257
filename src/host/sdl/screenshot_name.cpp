/*
 * Probes the numbers upwards from 1, so a gap between taken names is filled first.
 */
#include "host/sdl/screenshot_name.hpp"

#include <cstdio>

namespace varlok {

std::optional<std::filesystem::path> nextScreenshotName(const std::filesystem::path& folder) {
  for (int number = 1; number <= 9999; ++number) {
    char name[sizeof "varlok-0000.png"];
    std::snprintf(name, sizeof name, "varlok-%04d.png", number);
    std::filesystem::path path = folder / name;
    std::error_code error;
    // A check that fails counts as taken, not as free.
    if (!std::filesystem::exists(path, error) && !error) return path;
  }
  return std::nullopt;
}

}  // namespace varlok
