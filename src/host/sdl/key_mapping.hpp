#pragma once
// How the player's keys become what the machine's keyboard poll returns.
//
// The window hands over SDL's scan code numbers and modifier bits as plain
// ints, so this runs, and is tested, without a display. Printable characters
// come from the host's text input and so follow the player's keyboard layout;
// the keys without a character, and Enter, Esc, Backspace and Tab, come from
// the key presses. The window keeps Alt+Enter, F11, F12, Shift+F12 and Ctrl+Up,
// Ctrl+Down, Ctrl+M, Ctrl+H and Ctrl+L for itself. Keys bound in the settings to one of the
// game's keys type that key of the machine instead of their own.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/keys.hpp"

namespace varlok {

// The host's keys bound to each of the game's keys that can be bound, by the
// game key's name in the settings ("left") and the host keys' names ("Left",
// "R", "KP4").
using Bindings = std::map<std::string, std::vector<std::string>, std::less<>>;

// The game's own table of default bindings: the arrow keys Left and Right
// move the cannon, as Ins and Del do.
Bindings defaultBindings();

// The name of a host key as the settings write it, for any spelling of it
// ("left", "kp0"): a key without a character by its name (Left, Right, Up,
// Down, Ins, Del, Home, End, PgUp, PgDn, Enter, Esc, Tab, Backspace, Space,
// F1-F10, KP0-KP9, KP., KP+, KP-, KP*, KP/, KPEnter), a key with one by the
// character its layout types (letters as capitals; not the comma, which
// separates names). Nothing for a key no binding can name.
std::optional<std::string> hostKeyName(std::string_view name);

// What the window does with a key instead of typing it.
enum class HostCommand { none, toggleFullScreen, screenshot, saveVideo, louder, softer, toggleMute, hall, watchLast };

struct KeyPress {
  std::string key;  // as pollKey returns it; empty when the press types nothing
  HostCommand command = HostCommand::none;
};

// Called in the order the events arrive: every key press, every text input,
// and other() for any other event in between.
class KeyTranslator {
 public:
  // `bindings` by the names hostKeyName gives; by default Left and Right
  // give the keys that move the cannon, Ins and Del, so that a recording
  // replays them exactly. Unbound, they give the machine's own arrow codes.
  explicit KeyTranslator(const Bindings& bindings = defaultBindings());

  // A key went down. `repeat`: it is held and the keyboard repeats it, which
  // types again but never repeats a command of the window.
  KeyPress press(int scancode, int modifiers, bool repeat);
  // Text from the host's text input: a key for each printable ASCII
  // character, with the modifiers of the press that produced it.
  std::vector<std::string> text(std::string_view utf8);
  // Any other event: the text that follows is not the last press's own.
  void other() { pressTypedItsText_ = false; }

 private:
  // What the key of a scan code types when it is bound; null when it is not.
  const std::string* boundTo(int scancode) const;

  // What a bound key without a character, by its scan code, or one with a
  // character, by that character (capital letters for both cases), types.
  std::vector<std::pair<int, std::string>> boundKeys_;
  std::vector<std::pair<char, std::string>> boundCharacters_;
  int modifiers_ = 0;
  // The last press was a keypad key that already typed its character; the
  // text input that the host sends along with it must not type it again.
  bool pressTypedItsText_ = false;
};

}  // namespace varlok
