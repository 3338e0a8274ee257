#pragma once
// The pads plugged in, through SDL's game controller API: each is opened
// when it arrives (at the start or while the game runs) and closed when it
// goes, and its buttons and left stick type keys of the machine's keyboard.
#include <SDL.h>

#include <map>
#include <string_view>

#include "host/sdl/pad_mapping.hpp"

namespace varlok {

class Pads {
 public:
  // Without SDL's game controller support there are simply no pads.
  Pads();
  ~Pads();
  Pads(const Pads&) = delete;
  Pads& operator=(const Pads&) = delete;

  struct Input {
    std::string_view key;  // what the pad types; "" for nothing
    bool pressed = false;  // a button went down
  };
  // Any event of a pad: plugs it in or out, or tells what it typed.
  Input handle(const SDL_Event& event);

 private:
  struct Pad {
    SDL_GameController* controller = nullptr;
    StickAcross stick;
  };
  bool started_ = false;
  std::map<SDL_JoystickID, Pad> pads_;
};

}  // namespace varlok
