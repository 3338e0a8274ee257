/*
 * Translates between a key's bytes and its name in a script. Both directions try a printable
 * character first, then the namedKeys table, then the "Ext:" form with a decimal code from 1 to
 * 255.
 */
#include "platform/keys.hpp"

namespace varlok {
namespace {

constexpr std::string_view extendedPrefix = "Ext:";

// Space is left out because script lines split at blanks, so a bare space could not be read back.
bool isPrintable(char c) { return c > ' ' && c <= '~'; }

}  // namespace

std::string extendedKey(std::uint8_t scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }

std::optional<std::string> keyFromName(std::string_view name) {
  if (name.size() == 1 && isPrintable(name[0])) return std::string(name);
  for (const MachineKey& named : namedKeys) {
    if (named.name == name) return std::string(named.code);
  }
  if (!name.starts_with(extendedPrefix)) return std::nullopt;
  const std::string_view digits = name.substr(extendedPrefix.size());
  if (digits.empty()) return std::nullopt;
  int code = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    code = code * 10 + (c - '0');
    // Checked after each digit, so a long number cannot overflow `code`.
    if (code > 255) return std::nullopt;
  }
  if (code < 1) return std::nullopt;
  return extendedKey(static_cast<std::uint8_t>(code));
}

// An empty result means the key has no name; Keyboard::type refuses such keys.
std::string nameOfKey(std::string_view key) {
  if (key.size() == 1 && isPrintable(key[0])) return std::string(key);
  for (const MachineKey& named : namedKeys) {
    if (named.code == key) return std::string(named.name);
  }
  if (key.size() == 2 && key[0] == '\0' && key[1] != '\0') {
    return std::string(extendedPrefix) + std::to_string(static_cast<unsigned char>(key[1]));
  }
  return {};
}

}  // namespace varlok
