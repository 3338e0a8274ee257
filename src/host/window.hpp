#pragma once
// The window host, for builds that have one.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "host/host.hpp"
#include "host/present/hall_list.hpp"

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

// Ctrl+H: the player's hall of fame, kept beside the game. The window shows
// its list and plays its games back in itself; what it keeps and how lies
// above the window.
class GameHall {
 public:
  virtual ~GameHall() = default;
  // The best ten games, best first, or why they cannot be listed.
  virtual HallView top() = 0;
  // Plays a kept game back with `screen` showing it, until it ends or the
  // player leaves; returns why it cannot, or nothing.
  virtual std::string watch(std::int64_t id, Host& screen) = 0;
  // "Watch my last game": the last this program kept, or else the hall's
  // latest.
  virtual std::string watchLast(Host& screen) = 0;
  // Exports a kept game as a key script that carries its starting bytes;
  // returns what to tell the player.
  virtual std::string save(std::int64_t id) = 0;
  // What became of the games kept since last asked, or nothing.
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
  // What Ctrl+H shows; nothing while the run is itself a playback.
  GameHall* hall = nullptr;
  // The run plays a key script back to be watched (--watch): fast forward,
  // and leave at any time; the player's keys go to no game.
  bool watching = false;
  // Where F12 saves its screenshots.
  std::filesystem::path pictures = ".";
  // The run's stop request (a signal), which ends the window's waits too.
  const std::atomic<bool>* stop = nullptr;
};

// What the settings file says of sending games to a score server
// ("submit = ADDRESS", "name = NAME"), read before the window opens; empty
// where it says nothing, or without a window.
struct SendingSettings {
  std::string submit;
  std::string name;
};
SendingSettings sendingSettings(const std::filesystem::path& settings);

// A window with sound, at the real pace. `replaying`: the keys come from a
// script, so the player's keys are ignored (the host's own still work).
std::unique_ptr<Host> openWindow(const WindowOptions& options, bool replaying);

}  // namespace varlok
