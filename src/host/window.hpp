#pragma once
// The window host, for builds that have one.
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>

#include "platform/host.hpp"

namespace varlok {

// The window could not be opened; what() is one line.
struct NoWindow : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct WindowOptions {
  // From the command line: each one given wins over the settings, for this
  // run only.
  std::optional<bool> fullscreen{};
  std::optional<int> scale{};  // the window N times 320x240
  std::optional<bool> mute{};
  // The settings file, read when the window opens and written when it
  // closes; empty for none.
  std::filesystem::path settings{};
};

// A window with sound, at the real pace. `replaying`: the keys come from a
// script, so the player's keys are ignored (the host's own still work).
std::unique_ptr<Host> openWindow(const WindowOptions& options, bool replaying);

}  // namespace varlok
