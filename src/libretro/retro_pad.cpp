/*
 * Turns the buttons held on a front end's pad into key texts, one for each new press. The game's
 * table of keys is flattened on first use into a single list, which later calls share. Each update
 * walks that list and compares the new held bits with those kept from the update before, so a
 * button that stays down types nothing more.
 */
#include "libretro/retro_pad.hpp"

#include <libretro.h>

#include <array>
#include <stdexcept>
#include <string_view>

#include "host/game_keys.hpp"

namespace varlok {
namespace {

struct NamedButton {
  std::string_view name;
  unsigned id;
};
// The front end's names of its buttons.
constexpr std::array<NamedButton, 12> namedButtons{{
    {"B", RETRO_DEVICE_ID_JOYPAD_B},
    {"Y", RETRO_DEVICE_ID_JOYPAD_Y},
    {"Select", RETRO_DEVICE_ID_JOYPAD_SELECT},
    {"Start", RETRO_DEVICE_ID_JOYPAD_START},
    {"Up", RETRO_DEVICE_ID_JOYPAD_UP},
    {"Down", RETRO_DEVICE_ID_JOYPAD_DOWN},
    {"Left", RETRO_DEVICE_ID_JOYPAD_LEFT},
    {"Right", RETRO_DEVICE_ID_JOYPAD_RIGHT},
    {"A", RETRO_DEVICE_ID_JOYPAD_A},
    {"X", RETRO_DEVICE_ID_JOYPAD_X},
    {"L", RETRO_DEVICE_ID_JOYPAD_L},
    {"R", RETRO_DEVICE_ID_JOYPAD_R},
}};

unsigned buttonNamed(std::string_view name) {
  for (const NamedButton& button : namedButtons) {
    if (button.name == name) return button.id;
  }
  throw std::logic_error("the table of keys names a button the RetroPad lacks: " + std::string(name));
}

std::vector<RetroPadButton> buttonsOfTable() {
  std::vector<RetroPadButton> buttons;
  for (const GameKey& row : gameKeys) {
    const std::vector<std::string_view> own = namesIn(row.own);
    const std::vector<std::string_view> names = namesIn(row.retroPad);
    for (std::size_t i = 0; i < names.size(); ++i) {
      // A row that types one key types it from every button; one of several
      // keys pairs them with its buttons.
      if (!row.types.empty()) {
        buttons.push_back({buttonNamed(names[i]), std::string(row.types), std::string(row.does)});
      } else {
        // Here the i-th button pairs with the i-th own key name, so the row needs at least as many
        // key names as buttons; at() throws when it runs short.
        buttons.push_back({buttonNamed(names[i]), keyFromName(own.at(i)).value(),
                           std::string(row.does) + ": " + std::string(own.at(i))});
      }
    }
  }
  return buttons;
}

}  // namespace

const std::vector<RetroPadButton>& retroPadButtons() {
  static const std::vector<RetroPadButton> buttons = buttonsOfTable();
  return buttons;
}

std::vector<std::string> RetroPadPresses::pressed(HeldButtons held) {
  std::vector<std::string> keys;
  for (const RetroPadButton& button : retroPadButtons()) {
    // Button 8 gives bit 0x100: going from 0 to 0x100 types its key, and a second 0x100 types
    // nothing. Ids must stay below 16 to fit HeldButtons.
    const auto bit = static_cast<HeldButtons>(1u << button.id);
    if ((held & bit) != 0 && (held_ & bit) == 0) keys.push_back(button.key);
  }
  held_ = held;
  return keys;
}

}  // namespace varlok
