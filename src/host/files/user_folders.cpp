/*
 * Works out per-user folders from environment variables and the text of user-dirs.dirs. A shared
 * helper picks the base folder; the program's own folders add "varlok" to it, while the media
 * lookup uses it to find the desktop's file. The parser takes its text and home folder as
 * arguments and reads neither disk nor environment.
 */
#include "host/files/user_folders.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace varlok {

namespace {

// The folder the variable names, or else `fallback` in `home`.
std::filesystem::path baseFolder(const char* xdgValue, const char* home, std::string_view fallback) {
  // An empty value is not absolute either, so it falls through to the home folder like an unset
  // one.
  if (xdgValue != nullptr && std::filesystem::path(xdgValue).is_absolute()) return xdgValue;
  if (home != nullptr && std::filesystem::path(home).is_absolute()) return std::filesystem::path(home) / fallback;
  return {};
}

}  // namespace

std::filesystem::path userFolder(const char* xdgValue, const char* home, std::string_view fallback) {
  const std::filesystem::path base = baseFolder(xdgValue, home, fallback);
  // An empty base is passed on as it is: joined with "varlok" it would become a relative path in
  // the current folder.
  return base.empty() ? base : base / "varlok";
}

std::filesystem::path userDataFolder() {
  return userFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), ".local/share");
}

std::filesystem::path userConfigFolder() {
  return userFolder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"), ".config");
}

// Goes through the text line by line, skipping whatever does not fit. A matching line with a
// relative value leaves an earlier line's result standing.
std::optional<std::filesystem::path> namedUserFolder(std::string_view dirsFile, std::string_view kind,
                                                     const std::filesystem::path& home) {
  const std::string key = "XDG_" + std::string(kind) + "_DIR=";
  std::optional<std::filesystem::path> named;
  while (!dirsFile.empty()) {
    const auto end = dirsFile.find('\n');
    std::string_view line = dirsFile.substr(0, end);
    dirsFile = end == std::string_view::npos ? std::string_view{} : dirsFile.substr(end + 1);
    // A line of blanks alone gives npos here; the minimum cuts that to the line's length, since
    // removing more is undefined.
    line.remove_prefix(std::min(line.size(), line.find_first_not_of(" \t")));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    if (!line.starts_with(key)) continue;
    line.remove_prefix(key.size());
    // The length test keeps a lone quote from counting as both the opening and the closing one.
    if (line.size() < 2 || line.front() != '"' || line.back() != '"') continue;
    // The file is read by shells: a backslash keeps the character after it.
    std::string value;
    for (std::size_t at = 1; at + 1 < line.size(); ++at) {
      if (line[at] == '\\' && at + 2 < line.size()) ++at;
      value.push_back(line[at]);
    }
    // Taken apart from the case below, where joining an empty rest would leave a trailing slash on
    // the home folder.
    if (value == "$HOME" || value == "$HOME/") {
      named = home;
    } else if (value.starts_with("$HOME/")) {
      named = home / value.substr(6);
    } else if (value.starts_with('/')) {
      named = std::filesystem::path(value);
    }
  }
  return named;
}

std::filesystem::path userMediaFolder(std::string_view kind, std::string_view fallback) {
  const char* home = std::getenv("HOME");
  if (home == nullptr || !std::filesystem::path(home).is_absolute()) return ".";
  const std::filesystem::path dirsFile = baseFolder(std::getenv("XDG_CONFIG_HOME"), home, ".config") / "user-dirs.dirs";
  std::ostringstream text;
  std::error_code error;
  // A few lines; anything but a file (a pipe would wait for a writer) is none.
  if (std::filesystem::is_regular_file(dirsFile, error)) text << std::ifstream(dirsFile).rdbuf();
  return namedUserFolder(text.str(), kind, home).value_or(std::filesystem::path(home) / fallback);
}

}  // namespace varlok
