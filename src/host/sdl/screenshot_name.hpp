#pragma once
// Screenshots are varlok-0001.png, varlok-0002.png ... in a folder: the
// lowest number not yet taken, or nothing when all 9999 are.
#include <filesystem>
#include <optional>

namespace varlok {

std::optional<std::filesystem::path> nextScreenshotName(const std::filesystem::path& folder);

}  // namespace varlok
