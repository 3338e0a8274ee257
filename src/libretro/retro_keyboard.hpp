#pragma once
// A front end's keyboard as the machine's: what a key pressed there types,
// as the window types it with its settings untouched. Printable characters
// come from the text the front end sends with a press, so they follow the
// player's layout; keys without one (Ins, Del, the arrows, F1-F10, the
// keypad, Enter, Esc, Tab, Backspace) from the key's code. Ctrl and Alt
// combinations type nothing.
#include <cstdint>
#include <string>

namespace varlok {

// `keycode` a RETROK_* value, `character` UTF-32 or 0, `modifiers` RETROKMOD_*
// bits: the key typed, or "" for none.
std::string keyOfPress(unsigned keycode, std::uint32_t character, std::uint16_t modifiers);

}  // namespace varlok
