// The front end's pad and keyboard as the machine's keys: the RetroPad's
// buttons by where they sit, as the table of keys names them, typing once a
// press; and the keyboard's keys as the window types them.
#include <gtest/gtest.h>
#include <libretro.h>

#include <string>
#include <vector>

#include "libretro/retro_keyboard.hpp"
#include "libretro/retro_pad.hpp"
#include "platform/keys.hpp"

namespace varlok {
namespace {

constexpr HeldButtons button(unsigned id) { return static_cast<HeldButtons>(1u << id); }

TEST(RetroPad, TheButtonsTypeTheGamesKeysByWhereTheySit) {
  struct Case {
    unsigned id;
    std::string key;
  };
  const std::vector<Case> cases{
      {RETRO_DEVICE_ID_JOYPAD_RIGHT, std::string(key::del.code)},
      {RETRO_DEVICE_ID_JOYPAD_LEFT, std::string(key::ins.code)},
      {RETRO_DEVICE_ID_JOYPAD_B, " "},  // the bottom button fires, and starts a game
      {RETRO_DEVICE_ID_JOYPAD_SELECT, "P"},
      {RETRO_DEVICE_ID_JOYPAD_START, "\r"},
      {RETRO_DEVICE_ID_JOYPAD_X, "Y"},  // the top button: colour
      {RETRO_DEVICE_ID_JOYPAD_A, "N"},  // the right button: no colour
  };
  ASSERT_EQ(retroPadButtons().size(), cases.size());
  for (const Case& c : cases) {
    RetroPadPresses pad;
    EXPECT_EQ(pad.pressed(button(c.id)), std::vector<std::string>{c.key}) << c.id;
  }
  RetroPadPresses pad;
  for (const unsigned id : {RETRO_DEVICE_ID_JOYPAD_Y, RETRO_DEVICE_ID_JOYPAD_UP, RETRO_DEVICE_ID_JOYPAD_DOWN,
                            RETRO_DEVICE_ID_JOYPAD_L, RETRO_DEVICE_ID_JOYPAD_R}) {
    EXPECT_TRUE(pad.pressed(button(id)).empty()) << id;
  }
}

TEST(RetroPad, AButtonTypesOncePerPress) {
  RetroPadPresses pad;
  const HeldButtons fire = button(RETRO_DEVICE_ID_JOYPAD_B);
  const HeldButtons right = button(RETRO_DEVICE_ID_JOYPAD_RIGHT);
  const std::vector<std::pair<HeldButtons, std::vector<std::string>>> frames{
      {fire, {" "}}, {fire, {}}, {fire | right, {std::string(key::del.code)}},
      {right, {}},   {0, {}},    {fire | right, {std::string(key::del.code), " "}},  // in the table's order
  };
  for (std::size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(pad.pressed(frames[i].first), frames[i].second) << i;
}

TEST(RetroKeyboard, KeysTypeWhatTheWindowTypes) {
  struct Case {
    unsigned keycode;
    std::uint32_t character;
    std::uint16_t modifiers;
    std::string key;
  };
  const std::uint16_t numLock = RETROKMOD_NUMLOCK;
  const std::uint16_t shift = RETROKMOD_SHIFT;
  const std::vector<Case> cases{
      {RETROK_y, 'y', 0, "y"},
      {RETROK_y, 'Y', shift, "Y"},
      {RETROK_UNKNOWN, 'n', 0, "n"},  // a character sent on its own
      {RETROK_SPACE, ' ', 0, " "},
      {RETROK_RETURN, '\r', 0, "\r"},
      {RETROK_KP_ENTER, 0, 0, "\r"},
      {RETROK_ESCAPE, 27, 0, "\x1b"},
      {RETROK_BACKSPACE, 8, 0, "\b"},
      {RETROK_TAB, 9, 0, "\t"},
      {RETROK_TAB, 9, shift, extendedKey(key::backTabScanCode)},
      {RETROK_INSERT, 0, 0, std::string(key::ins.code)},
      {RETROK_DELETE, 127, 0, std::string(key::del.code)},
      {RETROK_LEFT, 0, 0, std::string(key::ins.code)},  // bound to moving, as in the window
      {RETROK_RIGHT, 0, 0, std::string(key::del.code)},
      {RETROK_UP, 0, 0, std::string(key::up.code)},
      {RETROK_PAGEDOWN, 0, 0, std::string(key::pageDown.code)},
      {RETROK_F1, 0, 0, std::string(key::function[0].code)},
      {RETROK_F10, 0, 0, std::string(key::function[9].code)},
      {RETROK_F2, 0, shift, extendedKey(key::shiftedF1ScanCode + 1)},
      {RETROK_KP0, '0', numLock, "0"},
      {RETROK_KP_PERIOD, '.', numLock, "."},
      {RETROK_KP0, 0, 0, std::string(key::ins.code)},
      {RETROK_KP6, 0, 0, std::string(key::del.code)},
      {RETROK_KP8, 0, 0, std::string(key::up.code)},
      {RETROK_KP6, 0, numLock | shift, std::string(key::del.code)},
      {RETROK_KP5, 0, 0, ""},
      {RETROK_x, 'x', RETROKMOD_CTRL, ""},
      {RETROK_x, 'x', RETROKMOD_ALT, ""},
      {RETROK_F11, 0, 0, ""},
      {RETROK_UNKNOWN, 0xE9, 0, ""},  // beyond ASCII
  };
  for (const Case& c : cases) {
    EXPECT_EQ(keyOfPress(c.keycode, c.character, c.modifiers), c.key) << c.keycode << " " << c.character;
  }
}

}  // namespace
}  // namespace varlok
