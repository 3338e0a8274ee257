#pragma once
// A front end's pad, the RetroPad, as keys of the machine's keyboard: each
// button the game's table of keys names types its key once when pressed, as
// a key press does. The buttons are the front end's numbers
// (RETRO_DEVICE_ID_JOYPAD_*), which name them by where they sit on its pad:
// B the bottom button, A the right, X the top.
#include <cstdint>
#include <string>
#include <vector>

namespace varlok {

struct RetroPadButton {
  unsigned id = 0;   // RETRO_DEVICE_ID_JOYPAD_*
  std::string key;   // what it types, as pollKey returns it
  std::string does;  // for the front end's menus: "fire", "colour or not, at the start: Y"
};

// Every button of the table of keys, with the key it types.
const std::vector<RetroPadButton>& retroPadButtons();

// The buttons held, one bit a button id, as a front end reads them each
// frame.
using HeldButtons = std::uint16_t;

class RetroPadPresses {
 public:
  // The buttons stand at `held` now: the keys of those pressed since the
  // last call, in the table's order.
  std::vector<std::string> pressed(HeldButtons held);

  HeldButtons held() const { return held_; }
  void hold(HeldButtons held) { held_ = held; }

 private:
  HeldButtons held_ = 0;
};

}  // namespace varlok
