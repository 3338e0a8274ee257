#include "libretro/retro_keyboard.hpp"

#include <libretro.h>

#include <array>
#include <optional>
#include <string_view>

#include "host/game_keys.hpp"
#include "platform/keys.hpp"

namespace varlok {
namespace {

struct GreyKey {
  unsigned keycode;
  MachineKey key;
};
constexpr std::array<GreyKey, 10> greyKeys{{
    {RETROK_INSERT, key::ins},
    {RETROK_DELETE, key::del},
    {RETROK_HOME, key::home},
    {RETROK_END, key::end},
    {RETROK_PAGEUP, key::pageUp},
    {RETROK_PAGEDOWN, key::pageDown},
    {RETROK_UP, key::up},
    {RETROK_DOWN, key::down},
    {RETROK_LEFT, key::left},
    {RETROK_RIGHT, key::right},
}};

// The keypad types its character with Num Lock on; with Num Lock off its
// keys are the grey keys printed on them. Keypad 5 has none.
struct KeypadKey {
  unsigned keycode;
  char character;
  unsigned grey;
};
constexpr std::array<KeypadKey, 11> keypadKeys{{
    {RETROK_KP0, '0', RETROK_INSERT},
    {RETROK_KP_PERIOD, '.', RETROK_DELETE},
    {RETROK_KP1, '1', RETROK_END},
    {RETROK_KP2, '2', RETROK_DOWN},
    {RETROK_KP3, '3', RETROK_PAGEDOWN},
    {RETROK_KP4, '4', RETROK_LEFT},
    {RETROK_KP5, '5', RETROK_UNKNOWN},
    {RETROK_KP6, '6', RETROK_RIGHT},
    {RETROK_KP7, '7', RETROK_HOME},
    {RETROK_KP8, '8', RETROK_UP},
    {RETROK_KP9, '9', RETROK_PAGEUP},
}};

// The front end's keys that the table of keys binds to the game's by
// default, by the names it gives them.
struct NamedKey {
  std::string_view name;
  unsigned keycode;
};
constexpr std::array<NamedKey, 2> bindableKeys{{{"Left", RETROK_LEFT}, {"Right", RETROK_RIGHT}}};

std::optional<std::string> boundTo(unsigned keycode) {
  for (const NamedKey& named : bindableKeys) {
    if (named.keycode != keycode) continue;
    for (const GameKey& row : gameKeys) {
      for (const std::string_view name : namesIn(row.bound)) {
        if (name == named.name) return std::string(row.types);
      }
    }
  }
  return std::nullopt;
}

std::string greyKey(unsigned keycode) {
  if (std::optional<std::string> bound = boundTo(keycode)) return *bound;
  for (const GreyKey& grey : greyKeys) {
    if (grey.keycode == keycode) return std::string(grey.key.code);
  }
  return {};
}

bool held(std::uint16_t modifiers, unsigned bits) { return (modifiers & bits) != 0; }

}  // namespace

std::string keyOfPress(unsigned keycode, std::uint32_t character, std::uint16_t modifiers) {
  if (held(modifiers, RETROKMOD_CTRL | RETROKMOD_ALT)) return {};
  const bool shift = held(modifiers, RETROKMOD_SHIFT);
  if (keycode == RETROK_RETURN || keycode == RETROK_KP_ENTER) return std::string(key::enter.code);
  if (keycode == RETROK_ESCAPE) return std::string(key::esc.code);
  if (keycode == RETROK_BACKSPACE) return std::string(key::backspace.code);
  if (keycode == RETROK_TAB) return shift ? extendedKey(key::backTabScanCode) : std::string(key::tab.code);
  if (keycode >= RETROK_F1 && keycode <= RETROK_F10) {
    const unsigned number = keycode - RETROK_F1;
    if (shift) return extendedKey(static_cast<std::uint8_t>(key::shiftedF1ScanCode + number));
    return std::string(key::function[number].code);
  }
  for (const KeypadKey& pad : keypadKeys) {
    if (pad.keycode != keycode) continue;
    // Shift turns the keypad the other way, as on the original keyboard.
    if (held(modifiers, RETROKMOD_NUMLOCK) != shift) return std::string(1, pad.character);
    return greyKey(pad.grey);
  }
  if (std::string grey = greyKey(keycode); !grey.empty()) return grey;
  // Characters beyond ASCII belong to no key of the machine's keyboard.
  if (character >= ' ' && character <= '~') return std::string(1, static_cast<char>(character));
  return {};
}

}  // namespace varlok
