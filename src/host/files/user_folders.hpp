#pragma once
// The folders a desktop keeps each user's files in, by the XDG base
// directory rules: data in $XDG_DATA_HOME (by default ~/.local/share) and
// settings in $XDG_CONFIG_HOME (by default ~/.config), each in a folder
// "varlok" of its own; and the user's own Pictures and Videos folders, as
// the desktop names them in user-dirs.dirs (what xdg-user-dir reads).
#include <filesystem>
#include <optional>
#include <string_view>

namespace varlok {

// The folder "varlok" in the variable's value, or else in `home`/`fallback`
// (either may be null); a value that is not an absolute path counts as
// unset, as the rules say. Empty when neither gives one.
std::filesystem::path userFolder(const char* xdgValue, const char* home, std::string_view fallback);

// From this process's environment.
std::filesystem::path userDataFolder();
std::filesystem::path userConfigFolder();

// The folder that the text of a user-dirs.dirs file names for a kind of
// files ("PICTURES" in XDG_PICTURES_DIR="$HOME/Pictures"): a quoted "$HOME/..."
// or absolute path, the last line of the kind winning; nothing when no line
// names one.
std::optional<std::filesystem::path> namedUserFolder(std::string_view dirsFile, std::string_view kind,
                                                     const std::filesystem::path& home);

// From this process's environment: the folder the user's user-dirs.dirs
// names for `kind`, or else `fallback` in the home folder ("Pictures": the
// desktop's own default); the current folder without a home folder.
std::filesystem::path userMediaFolder(std::string_view kind, std::string_view fallback);

}  // namespace varlok
