#pragma once
// Files the window saves (screenshots, videos) are varlok-0001.png,
// varlok-0002.png ... in a folder: the lowest number not yet taken for that
// ending, or nothing when all 9999 are.
#include <filesystem>
#include <optional>
#include <string_view>

namespace varlok {

// `ending`: ".png", ".mp4".
std::optional<std::filesystem::path> nextNumberedName(const std::filesystem::path& folder, std::string_view ending);

}  // namespace varlok
