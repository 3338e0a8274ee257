#pragma once
// The window host, for builds that have one.
#include <memory>
#include <stdexcept>

#include "platform/host.hpp"

namespace varlok {

// The window could not be opened; what() is one line.
struct NoWindow : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct WindowOptions {
  bool fullscreen = false;
  int scale = 0;  // the window N times 320x240; 0 for the default size
  bool mute = false;
};

// A window with sound, at the real pace. `replaying`: the keys come from a
// script, so the player's keys are ignored (the host's own still work).
std::unique_ptr<Host> openWindow(const WindowOptions& options, bool replaying);

}  // namespace varlok
