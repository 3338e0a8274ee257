#include "host/sdl/key_mapping.hpp"

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <array>
#include <optional>

namespace varlok {
namespace {

// A key without a character reads as character 0 and its scan code.
std::string extended(int scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }

// The scan codes of the machine's keyboard.
constexpr int insert = 82, del = 83, home = 71, end = 79, pageUp = 73, pageDown = 81;
constexpr int up = 72, down = 80, left = 75, right = 77;
constexpr int f1 = 59;         // F1-F10 are 59-68
constexpr int shiftedF1 = 84;  // Shift+F1-F10 are 84-93
constexpr int backTab = 15;    // Shift+Tab

struct GreyKey {
  SDL_Scancode sdl;
  int code;
};
constexpr std::array<GreyKey, 10> greyKeys{{
    {SDL_SCANCODE_INSERT, insert},
    {SDL_SCANCODE_DELETE, del},
    {SDL_SCANCODE_HOME, home},
    {SDL_SCANCODE_END, end},
    {SDL_SCANCODE_PAGEUP, pageUp},
    {SDL_SCANCODE_PAGEDOWN, pageDown},
    {SDL_SCANCODE_UP, up},
    {SDL_SCANCODE_DOWN, down},
    {SDL_SCANCODE_LEFT, left},
    {SDL_SCANCODE_RIGHT, right},
}};

// The keypad types its character with Num Lock on and the code of the grey
// key printed on it with Num Lock off; keypad 5 has none.
struct KeypadKey {
  SDL_Scancode sdl;
  char character;
  int code;  // 0: nothing
};
constexpr std::array<KeypadKey, 11> keypadKeys{{
    {SDL_SCANCODE_KP_0, '0', insert},
    {SDL_SCANCODE_KP_PERIOD, '.', del},
    {SDL_SCANCODE_KP_1, '1', end},
    {SDL_SCANCODE_KP_2, '2', down},
    {SDL_SCANCODE_KP_3, '3', pageDown},
    {SDL_SCANCODE_KP_4, '4', left},
    {SDL_SCANCODE_KP_5, '5', 0},
    {SDL_SCANCODE_KP_6, '6', right},
    {SDL_SCANCODE_KP_7, '7', home},
    {SDL_SCANCODE_KP_8, '8', up},
    {SDL_SCANCODE_KP_9, '9', pageUp},
}};

bool held(int modifiers, int bits) { return (modifiers & bits) != 0; }

// Right Alt is AltGr on most layouts (and Ctrl+AltGr on some systems): its
// characters belong to the layout, not to a command.
bool commandText(int modifiers) {
  const bool altGr = held(modifiers, KMOD_RALT | KMOD_MODE);
  return held(modifiers, KMOD_LALT) || (held(modifiers, KMOD_CTRL) && !altGr);
}

std::optional<int> greyKey(int scancode) {
  for (const GreyKey& key : greyKeys) {
    if (key.sdl == scancode) return key.code;
  }
  return std::nullopt;
}

const KeypadKey* keypadKey(int scancode) {
  for (const KeypadKey& key : keypadKeys) {
    if (key.sdl == scancode) return &key;
  }
  return nullptr;
}

}  // namespace

KeyPress KeyTranslator::press(int scancode, int modifiers, bool repeat) {
  modifiers_ = modifiers;
  pressTypedItsText_ = false;
  const bool enter = scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER;
  if (enter && held(modifiers, KMOD_ALT)) return {{}, repeat ? HostCommand::none : HostCommand::toggleFullScreen};
  if (scancode == SDL_SCANCODE_F11) return {{}, repeat ? HostCommand::none : HostCommand::toggleFullScreen};
  if (scancode == SDL_SCANCODE_F12) return {{}, repeat ? HostCommand::none : HostCommand::screenshot};
  if (held(modifiers, KMOD_CTRL | KMOD_ALT)) return {};

  const bool shift = held(modifiers, KMOD_SHIFT);
  if (enter) return {"\r"};
  if (scancode == SDL_SCANCODE_ESCAPE) return {"\x1b"};
  if (scancode == SDL_SCANCODE_BACKSPACE) return {"\b"};
  if (scancode == SDL_SCANCODE_TAB) return {shift ? extended(backTab) : "\t"};
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10) {
    return {extended((shift ? shiftedF1 : f1) + scancode - SDL_SCANCODE_F1)};
  }
  if (const auto code = greyKey(scancode)) return {extended(*code)};
  if (const KeypadKey* key = keypadKey(scancode)) {
    // Shift turns the keypad the other way, as on the original keyboard.
    if (held(modifiers, KMOD_NUM) != shift) {
      // The character is typed here, whatever the layout would make of it
      // (some give "," for the keypad point); the text that comes with the
      // press is dropped.
      pressTypedItsText_ = true;
      return {std::string(1, key->character)};
    }
    return {key->code == 0 ? std::string() : extended(key->code)};
  }
  return {};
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
