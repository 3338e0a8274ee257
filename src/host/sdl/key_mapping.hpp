#pragma once
// How the player's keys become what the machine's keyboard poll returns.
//
// The window hands over SDL's scan code numbers and modifier bits as plain
// ints, so this runs, and is tested, without a display. Printable characters
// come from the host's text input and so follow the player's keyboard layout;
// the keys without a character, and Enter, Esc, Backspace and Tab, come from
// the key presses. The window keeps Alt+Enter, F11, F12, Shift+F12 and Ctrl+Up,
// Ctrl+Down and Ctrl+M for itself.
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.hpp"

namespace varlok {

// What the window does with a key instead of typing it.
enum class HostCommand { none, toggleFullScreen, screenshot, saveVideo, louder, softer, toggleMute };

struct KeyPress {
  std::string key;  // as pollKey returns it; empty when the press types nothing
  HostCommand command = HostCommand::none;
};

// Called in the order the events arrive: every key press, every text input,
// and other() for any other event in between.
class KeyTranslator {
 public:
  // `arrowsMoveCannon`: Left and Right give the keys that move the cannon,
  // Ins and Del, so that a recording replays them exactly; otherwise they
  // give the machine's own arrow codes.
  explicit KeyTranslator(bool arrowsMoveCannon = true) : arrowsMoveCannon_(arrowsMoveCannon) {}

  // A key went down. `repeat`: it is held and the keyboard repeats it, which
  // types again but never repeats a command of the window.
  KeyPress press(int scancode, int modifiers, bool repeat);
  // Text from the host's text input: a key for each printable ASCII
  // character, with the modifiers of the press that produced it.
  std::vector<std::string> text(std::string_view utf8);
  // Any other event: the text that follows is not the last press's own.
  void other() { pressTypedItsText_ = false; }

 private:
  // The arrow keys' Left and Right as the cannon's keys, when they move it.
  const MachineKey& moved(const MachineKey& machineKey) const;

  bool arrowsMoveCannon_;
  int modifiers_ = 0;
  // The last press was a keypad key that already typed its character; the
  // text input that the host sends along with it must not type it again.
  bool pressTypedItsText_ = false;
};

}  // namespace varlok
