#pragma once
// The window host, for builds that have one.
#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "host/host.hpp"

namespace varlok {

// The window could not be opened; what() is one line.
struct NoWindow : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Shift+F12: a video of the game so far, made beside the game as it goes on.
class GameVideos {
 public:
  virtual ~GameVideos() = default;
  // Between two steps of the game: starts one, unless one is being made;
  // returns what the title bar says of it.
  virtual std::string save() = 0;
  // What became of the last one since it was last asked ("saved
  // varlok-0001.mp4"), or nothing.
  virtual std::string news() = 0;
};

struct WindowOptions {
  // From the command line: each one given wins over the settings, for this
  // run only.
  std::optional<bool> fullscreen{};
  std::optional<int> scale{};  // the window N times 320x240
  bool integerScale = false;   // --scale integer: whole pixels
  std::optional<bool> mute{};
  // The settings file, read when the window opens and written when it
  // closes; empty for none.
  std::filesystem::path settings{};
  // What Shift+F12 saves with; nothing for a build without videos.
  GameVideos* videos = nullptr;
  // Where F12 saves its screenshots.
  std::filesystem::path pictures = ".";
  // The run's stop request (a signal), which ends the window's waits too.
  const std::atomic<bool>* stop = nullptr;
};

// A window with sound, at the real pace. `replaying`: the keys come from a
// script, so the player's keys are ignored (the host's own still work).
std::unique_ptr<Host> openWindow(const WindowOptions& options, bool replaying);

}  // namespace varlok
