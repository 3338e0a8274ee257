#pragma once
// How the browser's key events become what the machine's keyboard poll
// returns: the window's key map, read from a DOM KeyboardEvent's fields (its
// physical `code`, its `key` and its modifiers), so it runs, and is tested,
// without a browser. Printable characters come from `key` and so follow the
// player's keyboard layout; the keypad follows Num Lock. The page keeps F11,
// Alt+Enter and Ctrl+M for itself; any other Ctrl or Alt combination is the
// browser's.
#include <string>
#include <string_view>

namespace varlok {

// What the page does with a key instead of typing it.
enum class PageCommand { none, toggleFullScreen, toggleMute };

struct DomKey {
  std::string_view code;  // KeyboardEvent.code: "Numpad4", "ArrowLeft", "KeyS"
  std::string_view key;   // KeyboardEvent.key: "4", "ArrowLeft", "s"
  bool numLock = false;   // getModifierState("NumLock")
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool repeat = false;  // held, and the keyboard repeats it
};

struct PageKeyPress {
  std::string key;  // as pollKey returns it; empty when the press types nothing
  PageCommand command = PageCommand::none;
  // The browser must not do what it does with the key: the page's own keys,
  // and the keys whose default would disturb play (Space and the arrows
  // scroll, Backspace may go back a page). Every other key stays the
  // browser's too (F5, Tab, F12, Ctrl+R, Ctrl+plus), typed or not.
  bool preventsDefault = false;
};

// `arrowsMoveCannon` as in the window: Left and Right give Ins and Del.
PageKeyPress translateDomKey(const DomKey& event, bool arrowsMoveCannon = true);

}  // namespace varlok
