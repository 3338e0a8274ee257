/*
 * Turns the host's key presses and typed text into the machine's key strings and the window's own
 * commands. A translator is built from bindings, such as defaultBindings makes, with names spelled
 * as hostKeyName returns them. press() must see a key before text() sees its characters: it
 * answers for commands, named keys and the keypad, and leaves other characters to text(). The two
 * share the last modifiers and a mark that drops text already dealt with.
 */
#include "host/sdl/key_mapping.hpp"

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <array>
#include <cstdint>
#include <optional>

#include "host/game_keys.hpp"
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

// The keypad types its character with Num Lock on; with Num Lock off its
// keys are the grey keys printed on them, bindings and all. Keypad 5 has
// none.
struct KeypadKey {
  SDL_Scancode sdl;
  char character;
  SDL_Scancode grey;
};
constexpr std::array<KeypadKey, 11> keypadKeys{{
    {SDL_SCANCODE_KP_0, '0', SDL_SCANCODE_INSERT},
    {SDL_SCANCODE_KP_PERIOD, '.', SDL_SCANCODE_DELETE},
    {SDL_SCANCODE_KP_1, '1', SDL_SCANCODE_END},
    {SDL_SCANCODE_KP_2, '2', SDL_SCANCODE_DOWN},
    {SDL_SCANCODE_KP_3, '3', SDL_SCANCODE_PAGEDOWN},
    {SDL_SCANCODE_KP_4, '4', SDL_SCANCODE_LEFT},
    {SDL_SCANCODE_KP_5, '5', SDL_SCANCODE_UNKNOWN},
    {SDL_SCANCODE_KP_6, '6', SDL_SCANCODE_RIGHT},
    {SDL_SCANCODE_KP_7, '7', SDL_SCANCODE_HOME},
    {SDL_SCANCODE_KP_8, '8', SDL_SCANCODE_UP},
    {SDL_SCANCODE_KP_9, '9', SDL_SCANCODE_PAGEUP},
}};

bool held(int modifiers, int bits) { return (modifiers & bits) != 0; }

// Right Alt is AltGr on most layouts (and Ctrl+AltGr on some systems): its
// characters belong to the layout, not to a command.
bool commandText(int modifiers) {
  const bool altGr = held(modifiers, KMOD_RALT | KMOD_MODE);
  // Left Alt blocks text even together with AltGr; Ctrl blocks it only without AltGr, so
  // Ctrl+AltGr+Q can still type @ on a German layout.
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

// The host's keys without a character that a binding can name.
struct NamedHostKey {
  std::string_view name;
  SDL_Scancode sdl;
};
// The translator compares bindings with these spellings exactly, case included. None is a single
// character, so no name can be taken both for a key here and for a character.
constexpr NamedHostKey namedHostKeys[] = {
    {"Left", SDL_SCANCODE_LEFT},     {"Right", SDL_SCANCODE_RIGHT},
    {"Up", SDL_SCANCODE_UP},         {"Down", SDL_SCANCODE_DOWN},
    {"Ins", SDL_SCANCODE_INSERT},    {"Del", SDL_SCANCODE_DELETE},
    {"Home", SDL_SCANCODE_HOME},     {"End", SDL_SCANCODE_END},
    {"PgUp", SDL_SCANCODE_PAGEUP},   {"PgDn", SDL_SCANCODE_PAGEDOWN},
    {"Enter", SDL_SCANCODE_RETURN},  {"Esc", SDL_SCANCODE_ESCAPE},
    {"Tab", SDL_SCANCODE_TAB},       {"Backspace", SDL_SCANCODE_BACKSPACE},
    {"F1", SDL_SCANCODE_F1},         {"F2", SDL_SCANCODE_F2},
    {"F3", SDL_SCANCODE_F3},         {"F4", SDL_SCANCODE_F4},
    {"F5", SDL_SCANCODE_F5},         {"F6", SDL_SCANCODE_F6},
    {"F7", SDL_SCANCODE_F7},         {"F8", SDL_SCANCODE_F8},
    {"F9", SDL_SCANCODE_F9},         {"F10", SDL_SCANCODE_F10},
    {"KP0", SDL_SCANCODE_KP_0},      {"KP1", SDL_SCANCODE_KP_1},
    {"KP2", SDL_SCANCODE_KP_2},      {"KP3", SDL_SCANCODE_KP_3},
    {"KP4", SDL_SCANCODE_KP_4},      {"KP5", SDL_SCANCODE_KP_5},
    {"KP6", SDL_SCANCODE_KP_6},      {"KP7", SDL_SCANCODE_KP_7},
    {"KP8", SDL_SCANCODE_KP_8},      {"KP9", SDL_SCANCODE_KP_9},
    {"KP.", SDL_SCANCODE_KP_PERIOD}, {"KP+", SDL_SCANCODE_KP_PLUS},
    {"KP-", SDL_SCANCODE_KP_MINUS},  {"KP*", SDL_SCANCODE_KP_MULTIPLY},
    {"KP/", SDL_SCANCODE_KP_DIVIDE}, {"KPEnter", SDL_SCANCODE_KP_ENTER},
};

// Space is a key with a character, named as the machine's key is.
constexpr std::string_view spaceName = "Space";

char capital(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (capital(a[i]) != capital(b[i])) return false;
  }
  return true;
}

// The window's own Ctrl combinations.
struct CtrlCommand {
  SDL_Scancode sdl;
  HostCommand command;
};
constexpr std::array<CtrlCommand, 5> ctrlCommands{{
    {SDL_SCANCODE_UP, HostCommand::louder},
    {SDL_SCANCODE_DOWN, HostCommand::softer},
    {SDL_SCANCODE_M, HostCommand::toggleMute},
    {SDL_SCANCODE_H, HostCommand::hall},
    {SDL_SCANCODE_L, HostCommand::watchLast},
}};

}  // namespace

Bindings defaultBindings() {
  Bindings bindings;
  for (const GameKey& row : gameKeys) {
    if (row.setting.empty()) continue;
    std::vector<std::string>& bound = bindings[std::string(row.setting)];
    for (const std::string_view name : namesIn(row.bound)) bound.emplace_back(name);
  }
  return bindings;
}

// Accepts a name in either case and returns the one spelling the translator compares: "pgup" gives
// "PgUp", "q" gives "Q". An empty name, a comma, a blank or a character outside printable ASCII
// gives nothing.
std::optional<std::string> hostKeyName(std::string_view name) {
  for (const NamedHostKey& named : namedHostKeys) {
    if (sameName(named.name, name)) return std::string(named.name);
  }
  if (sameName(spaceName, name)) return std::string(spaceName);
  if (name.size() == 1 && name[0] > ' ' && name[0] <= '~' && name[0] != ',') return std::string(1, capital(name[0]));
  return std::nullopt;
}

KeyTranslator::KeyTranslator(const Bindings& bindings) {
  for (const GameKey& row : gameKeys) {
    const auto bound = bindings.find(row.setting);
    // A setting missing from the bindings leaves its keys unbound; the row's default names are not
    // used instead.
    if (row.setting.empty() || bound == bindings.end()) continue;
    for (const std::string& name : bound->second) {
      const std::string types(row.types);
      if (name == spaceName) {
        boundCharacters_.emplace_back(' ', types);
      } else if (name.size() == 1) {
        // Must be a capital if it is a letter, since text() compares it with the capital of the
        // typed character.
        boundCharacters_.emplace_back(name[0], types);
      }
      for (const NamedHostKey& named : namedHostKeys) {
        if (named.name == name) boundKeys_.emplace_back(named.sdl, types);
      }
    }
  }
}

KeyPress KeyTranslator::press(int scancode, int modifiers, bool repeat) {
  modifiers_ = modifiers;
  // Clears a mark left by an earlier press whose text never came, which would swallow this key's
  // text.
  pressTypedItsText_ = false;
  const bool enter = scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER;
  // Window commands come before the bindings, so a binding for Enter cannot take Alt+Enter. A
  // repeat gives no command, or holding the keys would switch back and forth.
  if (enter && held(modifiers, KMOD_ALT)) return {{}, repeat ? HostCommand::none : HostCommand::toggleFullScreen};
  if (scancode == SDL_SCANCODE_F11) return {{}, repeat ? HostCommand::none : HostCommand::toggleFullScreen};
  if (scancode == SDL_SCANCODE_F12) {
    if (repeat) return {};
    return {{}, held(modifiers, KMOD_SHIFT) ? HostCommand::saveVideo : HostCommand::screenshot};
  }
  // Alt is excluded because AltGr may arrive as Ctrl with Alt, and its characters must reach
  // text().
  if (held(modifiers, KMOD_CTRL) && !held(modifiers, KMOD_ALT)) {
    for (const CtrlCommand& ctrl : ctrlCommands) {
      if (ctrl.sdl != scancode) continue;
      // Held, Ctrl+Up goes on turning the sound up; the others do not
      // flicker.
      const bool repeats = ctrl.command == HostCommand::louder || ctrl.command == HostCommand::softer;
      return {{}, repeat && !repeats ? HostCommand::none : ctrl.command};
    }
  }
  // Other Ctrl and Alt combinations end here, before bindings and plain keys; a character made
  // with AltGr can still come through text().
  if (held(modifiers, KMOD_CTRL | KMOD_ALT)) return {};

  const bool shift = held(modifiers, KMOD_SHIFT);
  // Shift turns the keypad the other way, as on the original keyboard.
  const bool keypadTypes = held(modifiers, KMOD_NUM) != shift;
  // A binding comes before the fixed meanings below, so Esc or Tab can be given another job. The
  // keypad key's own name is tried here, ahead of the grey key it stands for: a binding for KP8
  // beats one for Up.
  if (const std::string* bound = boundTo(scancode)) {
    // A keypad key that types a character sends it as text too, which the
    // binding replaces.
    pressTypedItsText_ = keypadKey(scancode) != nullptr && keypadTypes;
    return {*bound};
  }
  if (enter) return {typed(key::enter)};
  if (scancode == SDL_SCANCODE_ESCAPE) return {typed(key::esc)};
  if (scancode == SDL_SCANCODE_BACKSPACE) return {typed(key::backspace)};
  if (scancode == SDL_SCANCODE_TAB) return {shift ? extendedKey(key::backTabScanCode) : typed(key::tab)};
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10) {
    // SDL numbers F1 to F10 without a gap, so F3 gives 2, which picks the third function key, or
    // shiftedF1ScanCode + 2 with Shift.
    const int number = scancode - SDL_SCANCODE_F1;
    if (shift) return {extendedKey(static_cast<std::uint8_t>(key::shiftedF1ScanCode + number))};
    return {typed(key::function[static_cast<std::size_t>(number)])};
  }
  if (const KeypadKey* pad = keypadKey(scancode)) {
    if (keypadTypes) {
      // The character is typed here, whatever the layout would make of it
      // (some give "," for the keypad point); the text that comes with the
      // press is dropped.
      pressTypedItsText_ = true;
      return {std::string(1, pad->character)};
    }
    // From here the keypad key is its grey key: 8 tries a binding for Up, then gives Up's own
    // code. Keypad 5 becomes the unknown scancode, which matches nothing.
    scancode = pad->grey;
    if (const std::string* bound = boundTo(scancode)) return {*bound};
  }
  if (const GreyKey* grey = greyKey(scancode)) return {typed(grey->key)};
  // Keys with a character, Space among them, give nothing here and are left to text(), where their
  // bindings apply.
  return {};
}

const std::string* KeyTranslator::boundTo(int scancode) const {
  for (const auto& [sdl, types] : boundKeys_) {
    if (sdl == scancode) return &types;
  }
  return nullptr;
}

std::vector<std::string> KeyTranslator::text(std::string_view utf8) {
  std::vector<std::string> keys;
  if (pressTypedItsText_) {
    // One mark drops the whole text of one press; reset here, it lets the next text through.
    pressTypedItsText_ = false;
    return keys;
  }
  if (commandText(modifiers_)) return keys;
  // Bytes above 126 belong to characters beyond ASCII, which no key of the
  // machine's keyboard types.
  for (const char c : utf8) {
    // Works whether char is signed or not: a byte above 127 is either negative or greater than ~.
    if (c < ' ' || c > '~') continue;
    std::string key(1, c);
    for (const auto& [character, types] : boundCharacters_) {
      // Compared with the typed c and not with key, so the result of one binding is not bound
      // again. Unbound letters keep their case.
      if (character == capital(c)) key = types;
    }
    keys.push_back(std::move(key));
  }
  return keys;
}

}  // namespace varlok
