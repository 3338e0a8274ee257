#pragma once
// The folders a desktop keeps each user's files in, by the XDG base
// directory rules: data in $XDG_DATA_HOME (by default ~/.local/share) and
// settings in $XDG_CONFIG_HOME (by default ~/.config), each in a folder
// "varlok" of its own.
#include <filesystem>
#include <string_view>

namespace varlok {

// The folder "varlok" in the variable's value, or else in `home`/`fallback`
// (either may be null); a value that is not an absolute path counts as
// unset, as the rules say. Empty when neither gives one.
std::filesystem::path userFolder(const char* xdgValue, const char* home, std::string_view fallback);

// From this process's environment.
std::filesystem::path userDataFolder();
std::filesystem::path userConfigFolder();

}  // namespace varlok
