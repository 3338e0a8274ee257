/*
 * Turns rows of the key table into help text, splits their comma-separated name lists, and uses
 * those lists to tell whether a typed key moves the cannon.
 */
#include "host/game_keys.hpp"

#include <algorithm>

namespace varlok {

std::string keysOf(const GameKey& row) {
  std::string keys(row.own);
  if (!row.bound.empty()) keys += " or " + std::string(row.bound);
  return keys;
}

std::vector<std::string_view> namesIn(std::string_view list) {
  std::vector<std::string_view> names;
  while (!list.empty()) {
    const auto comma = list.find(',');
    std::string_view name = list.substr(0, comma);
    list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
    // For a name of blanks the search gives npos, so min removes it whole; below, npos + 1 wraps
    // to 0 and nothing more is cut.
    name.remove_prefix(std::min(name.size(), name.find_first_not_of(" \t")));
    name.remove_suffix(name.size() - std::min(name.size(), name.find_last_not_of(" \t") + 1));
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

bool movesCannon(std::string_view key) {
  for (const GameKey& row : gameKeys) {
    if (row.setting != "left" && row.setting != "right") continue;
    for (const std::string_view name : namesIn(row.own)) {
      if (keyFromName(name) == key) return true;
    }
  }
  return false;
}

}  // namespace varlok
