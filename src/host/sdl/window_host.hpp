#pragma once
// The window host: at each frame boundary it queues the sound of the frame,
// sleeps until real time catches up with game time, types the keys that
// arrived (from the keyboard and the pads) into the machine's keyboard and
// shows the screen, with a notice over it after the window's own keys. Game
// time stands still while the window is minimised, or after it had the focus
// and lost it, and the title bar says so. The settings are read when it
// opens and what the player changed is written back when it closes.
#include <SDL.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "host/notices.hpp"
#include "host/pace.hpp"
#include "host/sdl/audio_out.hpp"
#include "host/sdl/key_mapping.hpp"
#include "host/sdl/pads.hpp"
#include "host/sdl/settings.hpp"
#include "host/sdl/view.hpp"
#include "host/window.hpp"
#include "platform/host.hpp"

namespace varlok {

class WindowHost final : public Host {
 public:
  // `replaying`: a key script types the keys; the player's are ignored.
  WindowHost(const WindowOptions& options, bool replaying);

  void frame(const Screen& screen, GameTime now, std::span<const ToneSegment> sound, Keyboard& keyboard) override;
  void finish(const Screen& screen, GameTime now, std::span<const ToneSegment> sound, bool lingers) override;

  // Right after a frame: how long until the last of its sound is heard,
  // that is how far the sound trails the picture (the pace benchmark's).
  std::chrono::microseconds soundLatency() const { return audio_ ? audio_->latency() : std::chrono::microseconds{}; }

 private:
  // Returns whether the player pressed a key or a pad's button (for the
  // wait at the end).
  bool handle(const SDL_Event& event, Keyboard* keyboard);
  void obey(HostCommand command);
  // Types a key of the player's into the machine's keyboard.
  void type(std::string key, Keyboard& keyboard);
  bool frozen() const { return minimised_ || (hadFocus_ && !focused_); }
  void showTitle();
  // The screen as it stands, with the notice of the moment over it.
  void show(const Screen& screen, GameTime now);
  // A few words over the picture for a moment.
  void tell(std::string notice);
  void waitWhileFrozen(const Screen& screen, GameTime now, Keyboard& keyboard);
  void waitForKey(const Screen& screen, GameTime now);
  // Throws when the display went away under the window.
  void checkDisplay() const;
  void saveSettings();

  bool replaying_;
  std::filesystem::path settingsFile_;
  Settings opened_;  // the settings the window opened with
  bool mute_;
  int volume_;
  // Both go at the end of the run, so the window closes there.
  std::optional<View> view_;
  std::optional<AudioOut> audio_;
  Pads pads_;
  KeyTranslator keys_;
  GameVideos* videos_;
  std::filesystem::path pictures_;
  Pace pace_;
  bool minimised_ = false;
  bool hadFocus_ = false;
  bool focused_ = false;
  bool closed_ = false;
  bool cannonMoved_ = false;  // by the player, in this run
  Notices notices_;
};

}  // namespace varlok
