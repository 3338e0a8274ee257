/*
 * Turns SDL's controller events into key codes, holding for each open pad its controller and its
 * own stick state, keyed by joystick instance id.
 */
#include "host/sdl/pads.hpp"

namespace varlok {

Pads::Pads() : started_(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {}

Pads::~Pads() {
  if (!started_) return;
  // Controllers are closed first, while the subsystem they belong to still runs.
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad.controller);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

Pads::Input Pads::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      // Pads present at the start arrive this way too.
      if (SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which)) {
        // In this event `which` is a device index, in the later ones an instance id. SDL counts
        // opens, so a pad already in the map gives the extra one back.
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
        if (pads_.contains(id)) {
          SDL_GameControllerClose(controller);
        } else {
          pads_[id].controller = controller;
        }
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (const auto pad = pads_.find(event.cdevice.which); pad != pads_.end()) {
        SDL_GameControllerClose(pad->second.controller);
        pads_.erase(pad);
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN:
      return {padButtonKey(event.cbutton.button), true};
    case SDL_CONTROLLERAXISMOTION:
      if (const auto pad = pads_.find(event.caxis.which);
          pad != pads_.end() && event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
        return {pad->second.stick.moved(event.caxis.value), false};
      }
      break;
    default:
      break;
  }
  return {};
}

}  // namespace varlok
