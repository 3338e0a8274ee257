#pragma once
// Files the window saves (screenshots, videos) are varlok-0001.png,
// varlok-0002.png ... in a folder: the lowest number not yet taken for that
// ending. The name is reserved when it is chosen, by making the file, empty,
// exclusively: another window in the same folder choosing at the same
// moment gets the next number, never the same one.
#include <filesystem>
#include <string>
#include <string_view>

namespace varlok {

struct NumberedName {
  std::filesystem::path path;  // the file reserved; empty when none could be
  std::string failure;         // then why not, one line
};

// `ending`: ".png", ".mp4". The caller writes the file over the empty one,
// or removes it when nothing comes of it.
NumberedName reserveNumberedName(const std::filesystem::path& folder, std::string_view ending);

}  // namespace varlok
