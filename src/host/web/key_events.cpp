/*
 * Turns one browser key event into the string the machine's keyboard would give, or into a command
 * for the page. pressOf() tests in a fixed order: the page's own combinations, then whatever else
 * has Ctrl or Alt and types nothing, then keys known by their physical code, and last the
 * printable character. translateDomKey() adds whether the browser's default is held back. No state
 * is kept between events.
 */
#include "host/web/key_events.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "platform/keys.hpp"

namespace varlok {
namespace {

struct GreyKey {
  std::string_view code;
  MachineKey key;
};
constexpr std::array<GreyKey, 10> greyKeys{{
    {"Insert", key::ins},
    {"Delete", key::del},
    {"Home", key::home},
    {"End", key::end},
    {"PageUp", key::pageUp},
    {"PageDown", key::pageDown},
    {"ArrowUp", key::up},
    {"ArrowDown", key::down},
    {"ArrowLeft", key::left},
    {"ArrowRight", key::right},
}};

// The keypad types its character with Num Lock on and the key printed on it
// with Num Lock off; keypad 5 has none.
struct KeypadKey {
  std::string_view code;
  char character;
  std::optional<MachineKey> key;
};
constexpr std::array<KeypadKey, 11> keypadKeys{{
    {"Numpad0", '0', key::ins},
    {"NumpadDecimal", '.', key::del},
    {"Numpad1", '1', key::end},
    {"Numpad2", '2', key::down},
    {"Numpad3", '3', key::pageDown},
    {"Numpad4", '4', key::left},
    {"Numpad5", '5', std::nullopt},
    {"Numpad6", '6', key::right},
    {"Numpad7", '7', key::home},
    {"Numpad8", '8', key::up},
    {"Numpad9", '9', key::pageUp},
}};

// The order matters, since the index picks the key: "F3" is at 2 and gives key::function[2], or
// with Shift the scan code shiftedF1ScanCode + 2.
constexpr std::array<std::string_view, 10> functionCodes{"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10"};

// Keys whose browser default would disturb play.
constexpr std::array<std::string_view, 6> disturbingCodes{"Space",     "ArrowUp",    "ArrowDown",
                                                          "ArrowLeft", "ArrowRight", "Backspace"};

// Compares codes, not table entries, so keypad 4 and 6 move the cannon just as the grey arrows do.
const MachineKey& moved(const MachineKey& machineKey, bool arrowsMoveCannon) {
  if (!arrowsMoveCannon) return machineKey;
  if (machineKey.code == key::left.code) return key::ins;
  if (machineKey.code == key::right.code) return key::del;
  return machineKey;
}

std::string typed(const MachineKey& machineKey) { return std::string(machineKey.code); }

PageKeyPress pressOf(const DomKey& e, bool arrowsMoveCannon) {
  const bool enter = e.code == "Enter" || e.code == "NumpadEnter";
  if ((enter && e.alt) || e.code == "F11") {
    // A held key repeats its event; a repeat gives no command, so holding the key toggles once.
    return {{}, e.repeat ? PageCommand::none : PageCommand::toggleFullScreen};
  }
  if (e.ctrl && !e.alt && e.code == "KeyM") return {{}, e.repeat ? PageCommand::none : PageCommand::toggleMute};
  // Has to follow the page's combinations above, which it would otherwise swallow.
  if (e.ctrl || e.alt) return {};

  if (enter) return {typed(key::enter)};
  if (e.code == "Escape") return {typed(key::esc)};
  if (e.code == "Backspace") return {typed(key::backspace)};
  if (e.code == "Tab") return {e.shift ? extendedKey(key::backTabScanCode) : typed(key::tab)};
  for (std::size_t number = 0; number < functionCodes.size(); ++number) {
    if (e.code != functionCodes[number]) continue;
    if (e.shift) return {extendedKey(static_cast<std::uint8_t>(key::shiftedF1ScanCode + number))};
    return {typed(key::function[number])};
  }
  for (const GreyKey& grey : greyKeys) {
    if (grey.code == e.code) return {typed(moved(grey.key, arrowsMoveCannon))};
  }
  for (const KeypadKey& pad : keypadKeys) {
    if (pad.code != e.code) continue;
    // Shift turns the keypad the other way, as on the original keyboard.
    if (e.numLock != e.shift) return {std::string(1, pad.character)};
    // Reached with Num Lock and Shift both on or both off: keypad 4 gives left, or Ins when the
    // arrows move the cannon, and keypad 5 an empty string, which types nothing.
    return {pad.key ? typed(moved(*pad.key, arrowsMoveCannon)) : std::string()};
  }
  // One printable ASCII character; longer values name keys the machine's
  // keyboard lacks ("Shift", "AudioVolumeUp"), and characters beyond ASCII
  // no key of it types.
  if (e.key.size() == 1 && e.key[0] >= ' ' && e.key[0] <= '~') return {std::string(e.key)};
  return {};
}

}  // namespace

PageKeyPress translateDomKey(const DomKey& e, bool arrowsMoveCannon) {
  PageKeyPress press = pressOf(e, arrowsMoveCannon);
  press.preventsDefault =
      press.command != PageCommand::none ||
      (!e.ctrl && !e.alt && std::find(disturbingCodes.begin(), disturbingCodes.end(), e.code) != disturbingCodes.end());
  return press;
}

}  // namespace varlok
