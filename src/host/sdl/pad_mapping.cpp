#include "host/sdl/pad_mapping.hpp"

#include <SDL_gamecontroller.h>

#include <array>

#include "platform/keys.hpp"

namespace varlok {
namespace {

struct PadButton {
  SDL_GameControllerButton button;
  std::string_view key;
};
constexpr std::array<PadButton, 7> padButtons{{
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, key::del.code},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, key::ins.code},
    {SDL_CONTROLLER_BUTTON_A, key::space.code},
    {SDL_CONTROLLER_BUTTON_START, key::enter.code},
    {SDL_CONTROLLER_BUTTON_BACK, "P"},
    {SDL_CONTROLLER_BUTTON_Y, "y"},
    {SDL_CONTROLLER_BUTTON_B, "n"},
}};

// Half way out counts as pushed; back within a quarter as let go. The gap
// between keeps a stick held near the threshold from typing over and over.
constexpr int pushed = 16384;
constexpr int letGo = 8192;

}  // namespace

std::string_view padButtonKey(int button) {
  for (const PadButton& pad : padButtons) {
    if (pad.button == button) return pad.key;
  }
  return {};
}

std::string_view StickAcross::moved(int value) {
  const int side = value >= pushed ? 1 : value <= -pushed ? -1 : side_;
  if (value > -letGo && value < letGo) {
    side_ = 0;
    return {};
  }
  if (side == side_) return {};
  side_ = side;
  return side > 0 ? key::del.code : key::ins.code;
}

}  // namespace varlok
