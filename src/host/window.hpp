#pragma once
// The window host, for builds that have one.
#include <memory>
#include <stdexcept>

#include "host/command_line.hpp"
#include "platform/host.hpp"

namespace varlok {

// The window could not be opened; what() is one line.
struct NoWindow : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A window with sound, at the real pace. `replaying`: the keys come from a
// script, so the player's keys are ignored (the host's own still work).
std::unique_ptr<Host> openWindow(const Options& options, bool replaying);

}  // namespace varlok
