#pragma once
// The game's keys as a player meets them, in one table: what each does, the
// machine's keys the game takes for it, the host's keys bound to it by
// default, a game pad's way to the same, and an emulator front end's pad's.
// The first four can be bound to
// more of the host's keys in the window's settings ("left = Left, R"); a
// bound key types the machine's own key, so recordings and replays stay
// exact. --help, the manual page and the README list the keys from here.
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.hpp"

namespace varlok {

struct GameKey {
  std::string_view setting;  // its name in the settings; empty: it cannot be bound
  std::string_view types;    // what a key bound to it types (pollKey's code)
  std::string_view own;      // the machine's keys the game takes, as key scripts name them
  std::string_view bound;    // the host's keys bound to it by default
  std::string_view does;
  std::string_view pad;  // a pad's way to the same, if any
  // The buttons of a front end's pad (the RetroPad) that type it, named as
  // the front end names them: "Left" and "Right" on the d-pad, "B" the bottom
  // button, "X" the top, "A" the right, "Start", "Select". A row of several
  // own keys pairs them with its buttons in order.
  std::string_view retroPad;
};

inline constexpr GameKey gameKeys[] = {
    {"right", key::del.code, "Del, S, .", "Right", "move right", "d-pad or left stick right", "Right"},
    {"left", key::ins.code, "Ins, R, 0", "Left", "move left", "d-pad or left stick left", "Left"},
    {"fire", key::space.code, "Space", "", "fire", "A", "B"},
    {"pause", "P", "P", "", "pause until the next key", "Back", "Select"},
    {"", "X", "X", "", "leave at once", "", ""},
    {"", key::enter.code, "Enter", "", "after game over: a new game", "Start", "Start"},
    {"", "", "Y, N", "", "colour or not, at the start", "Y, B", "X, A"},
};

// The keys of a row as --help lists them: the game's own and then the ones
// bound by default, "Del, S, . or Right".
std::string keysOf(const GameKey& row);

// The names in a list of names, "Del, S, .": {"Del", "S", "."}; spaces
// around them and empty ones left out.
std::vector<std::string_view> namesIn(std::string_view list);

// Whether a key the machine is typed moves the cannon.
bool movesCannon(std::string_view key);

}  // namespace varlok
