// A pad's buttons and left stick as the machine's keys, without a pad.
#include <SDL_gamecontroller.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/sdl/pad_mapping.hpp"

namespace varlok {
namespace {

std::string ext(int code) { return std::string{'\0', static_cast<char>(code)}; }

TEST(PadMapping, ButtonsTypeFixedKeys) {
  struct Case {
    int button;
    std::string key;
  };
  const std::vector<Case> cases{
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, ext(83)},  // Del: move right
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, ext(82)},   // Ins: move left
      {SDL_CONTROLLER_BUTTON_A, " "},
      {SDL_CONTROLLER_BUTTON_START, "\r"},
      {SDL_CONTROLLER_BUTTON_BACK, "P"},
      {SDL_CONTROLLER_BUTTON_Y, "y"},
      {SDL_CONTROLLER_BUTTON_B, "n"},
      // Nothing else types, and nothing leaves the game.
      {SDL_CONTROLLER_BUTTON_X, ""},
      {SDL_CONTROLLER_BUTTON_GUIDE, ""},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, ""},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, ""},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, ""},
      {SDL_CONTROLLER_BUTTON_INVALID, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(std::string(padButtonKey(c.button)), c.key) << c.button;
}

TEST(PadMapping, TheStickTypesOncePerPush) {
  // The stick's positions in turn, and what each types.
  struct Step {
    int value;
    std::string key;
  };
  const std::vector<Step> steps{
      {0, ""},            // in the middle
      {12000, ""},        // not far enough
      {20000, ext(83)},   // pushed right
      {32767, ""},        // still right
      {12000, ""},        // easing off, not yet let go
      {20000, ""},        // so no new push
      {4000, ""},         // let go
      {16384, ext(83)},   // pushed right again
      {-32768, ext(82)},  // straight across to the left
      {-10000, ""},       // coming back
      {-8191, ""},        // let go
      {-16383, ""},       // not quite pushed
      {-16384, ext(82)},  // pushed left again
  };
  StickAcross stick;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(std::string(stick.moved(steps[i].value)), steps[i].key) << "step " << i;
  }
}

}  // namespace
}  // namespace varlok
