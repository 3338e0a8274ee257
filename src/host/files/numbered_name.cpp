#include "host/files/numbered_name.hpp"

#include <cstdio>
#include <string>

namespace varlok {

std::optional<std::filesystem::path> nextNumberedName(const std::filesystem::path& folder, std::string_view ending) {
  for (int number = 1; number <= 9999; ++number) {
    char name[sizeof "varlok-0000"];
    std::snprintf(name, sizeof name, "varlok-%04d", number);
    std::filesystem::path path = folder / (name + std::string(ending));
    std::error_code error;
    if (!std::filesystem::exists(path, error) && !error) return path;
  }
  return std::nullopt;
}

}  // namespace varlok
