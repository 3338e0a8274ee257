#include "host/sdl/key_mapping.hpp"

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <array>
#include <cstdint>
#include <optional>

#include "platform/keys.hpp"

namespace varlok {
namespace {

struct GreyKey {
  SDL_Scancode sdl;
  MachineKey key;
};
constexpr std::array<GreyKey, 10> greyKeys{{
    {SDL_SCANCODE_INSERT, key::ins},
    {SDL_SCANCODE_DELETE, key::del},
    {SDL_SCANCODE_HOME, key::home},
    {SDL_SCANCODE_END, key::end},
    {SDL_SCANCODE_PAGEUP, key::pageUp},
    {SDL_SCANCODE_PAGEDOWN, key::pageDown},
    {SDL_SCANCODE_UP, key::up},
    {SDL_SCANCODE_DOWN, key::down},
    {SDL_SCANCODE_LEFT, key::left},
    {SDL_SCANCODE_RIGHT, key::right},
}};

// The keypad types its character with Num Lock on and the key printed on it
// with Num Lock off; keypad 5 has none.
struct KeypadKey {
  SDL_Scancode sdl;
  char character;
  std::optional<MachineKey> key;
};
constexpr std::array<KeypadKey, 11> keypadKeys{{
    {SDL_SCANCODE_KP_0, '0', key::ins},
    {SDL_SCANCODE_KP_PERIOD, '.', key::del},
    {SDL_SCANCODE_KP_1, '1', key::end},
    {SDL_SCANCODE_KP_2, '2', key::down},
    {SDL_SCANCODE_KP_3, '3', key::pageDown},
    {SDL_SCANCODE_KP_4, '4', key::left},
    {SDL_SCANCODE_KP_5, '5', std::nullopt},
    {SDL_SCANCODE_KP_6, '6', key::right},
    {SDL_SCANCODE_KP_7, '7', key::home},
    {SDL_SCANCODE_KP_8, '8', key::up},
    {SDL_SCANCODE_KP_9, '9', key::pageUp},
}};

bool held(int modifiers, int bits) { return (modifiers & bits) != 0; }

// Right Alt is AltGr on most layouts (and Ctrl+AltGr on some systems): its
// characters belong to the layout, not to a command.
bool commandText(int modifiers) {
  const bool altGr = held(modifiers, KMOD_RALT | KMOD_MODE);
  return held(modifiers, KMOD_LALT) || (held(modifiers, KMOD_CTRL) && !altGr);
}

const GreyKey* greyKey(int scancode) {
  for (const GreyKey& grey : greyKeys) {
    if (grey.sdl == scancode) return &grey;
  }
  return nullptr;
}

const KeypadKey* keypadKey(int scancode) {
  for (const KeypadKey& pad : keypadKeys) {
    if (pad.sdl == scancode) return &pad;
  }
  return nullptr;
}

std::string typed(const MachineKey& machineKey) { return std::string(machineKey.code); }

// The window's own Ctrl combinations.
struct CtrlCommand {
  SDL_Scancode sdl;
  HostCommand command;
};
constexpr std::array<CtrlCommand, 3> ctrlCommands{{
    {SDL_SCANCODE_UP, HostCommand::louder},
    {SDL_SCANCODE_DOWN, HostCommand::softer},
    {SDL_SCANCODE_M, HostCommand::toggleMute},
}};

}  // namespace

KeyPress KeyTranslator::press(int scancode, int modifiers, bool repeat) {
  modifiers_ = modifiers;
  pressTypedItsText_ = false;
  const bool enter = scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER;
  if (enter && held(modifiers, KMOD_ALT)) return {{}, repeat ? HostCommand::none : HostCommand::toggleFullScreen};
  if (scancode == SDL_SCANCODE_F11) return {{}, repeat ? HostCommand::none : HostCommand::toggleFullScreen};
  if (scancode == SDL_SCANCODE_F12) {
    if (repeat) return {};
    return {{}, held(modifiers, KMOD_SHIFT) ? HostCommand::saveVideo : HostCommand::screenshot};
  }
  if (held(modifiers, KMOD_CTRL) && !held(modifiers, KMOD_ALT)) {
    for (const CtrlCommand& ctrl : ctrlCommands) {
      if (ctrl.sdl != scancode) continue;
      // Held, Ctrl+Up goes on turning the sound up; Ctrl+M does not flicker.
      const bool repeats = ctrl.command != HostCommand::toggleMute;
      return {{}, repeat && !repeats ? HostCommand::none : ctrl.command};
    }
  }
  if (held(modifiers, KMOD_CTRL | KMOD_ALT)) return {};

  const bool shift = held(modifiers, KMOD_SHIFT);
  if (enter) return {typed(key::enter)};
  if (scancode == SDL_SCANCODE_ESCAPE) return {typed(key::esc)};
  if (scancode == SDL_SCANCODE_BACKSPACE) return {typed(key::backspace)};
  if (scancode == SDL_SCANCODE_TAB) return {shift ? extendedKey(key::backTabScanCode) : typed(key::tab)};
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10) {
    const int number = scancode - SDL_SCANCODE_F1;
    if (shift) return {extendedKey(static_cast<std::uint8_t>(key::shiftedF1ScanCode + number))};
    return {typed(key::function[static_cast<std::size_t>(number)])};
  }
  if (const GreyKey* grey = greyKey(scancode)) return {typed(moved(grey->key))};
  if (const KeypadKey* pad = keypadKey(scancode)) {
    // Shift turns the keypad the other way, as on the original keyboard.
    if (held(modifiers, KMOD_NUM) != shift) {
      // The character is typed here, whatever the layout would make of it
      // (some give "," for the keypad point); the text that comes with the
      // press is dropped.
      pressTypedItsText_ = true;
      return {std::string(1, pad->character)};
    }
    return {pad->key ? typed(moved(*pad->key)) : std::string()};
  }
  return {};
}

const MachineKey& KeyTranslator::moved(const MachineKey& machineKey) const {
  if (!arrowsMoveCannon_) return machineKey;
  if (machineKey.code == key::left.code) return key::ins;
  if (machineKey.code == key::right.code) return key::del;
  return machineKey;
}

std::vector<std::string> KeyTranslator::text(std::string_view utf8) {
  std::vector<std::string> keys;
  if (pressTypedItsText_) {
    pressTypedItsText_ = false;
    return keys;
  }
  if (commandText(modifiers_)) return keys;
  // Bytes above 126 belong to characters beyond ASCII, which no key of the
  // machine's keyboard types.
  for (const char c : utf8) {
    if (c >= ' ' && c <= '~') keys.emplace_back(1, c);
  }
  return keys;
}

}  // namespace varlok
