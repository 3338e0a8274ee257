#include "host/files/user_folders.hpp"

#include <cstdlib>

namespace varlok {

std::filesystem::path userFolder(const char* xdgValue, const char* home, std::string_view fallback) {
  if (xdgValue != nullptr && std::filesystem::path(xdgValue).is_absolute()) {
    return std::filesystem::path(xdgValue) / "varlok";
  }
  if (home != nullptr && std::filesystem::path(home).is_absolute()) {
    return std::filesystem::path(home) / fallback / "varlok";
  }
  return {};
}

std::filesystem::path userDataFolder() {
  return userFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), ".local/share");
}

std::filesystem::path userConfigFolder() {
  return userFolder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"), ".config");
}

}  // namespace varlok
