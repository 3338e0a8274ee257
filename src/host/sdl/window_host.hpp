#pragma once
// The window host: for each frame it queues the frame's sound, sleeps until
// real time catches up with the frame's game time, gathers the keys that
// arrived (from the keyboard and the pads) and shows the picture, with a
// notice over it after the window's own keys; before each step of the
// program it types the keys gathered into the machine's keyboard. Game time
// stands still while the window is minimised, or after it had the focus and
// lost it, and the title bar says so. The settings are read when it opens
// and what the player changed is written back when it closes.
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "host/host.hpp"
#include "host/present/notices.hpp"
#include "host/present/pace.hpp"
#include "host/sdl/audio_out.hpp"
#include "host/sdl/key_mapping.hpp"
#include "host/sdl/pads.hpp"
#include "host/sdl/settings.hpp"
#include "host/sdl/view.hpp"
#include "host/window.hpp"

namespace varlok {

class WindowHost final : public Host {
 public:
  // `replaying`: a key script types the keys; the player's are ignored.
  WindowHost(const WindowOptions& options, bool replaying);

  FramesKept wants() const override { return FramesKept::soundAndPictures; }
  void present(const Frame& frame) override;
  void typeKeys(Keyboard& keyboard) override;
  void waitsFor(Waiting waiting) override;
  void wait() override;
  // On standard error, and over the picture for a moment.
  void tell(std::string_view line) override;
  std::optional<HostEnd> ended() const override;
  void finish(const Frame& last, bool lingers) override;

  // Right after a frame: how long until the last of its sound is heard,
  // that is how far the sound trails the picture (the pace benchmark's).
  std::chrono::microseconds soundLatency() const { return audio_ ? audio_->latency() : std::chrono::microseconds{}; }

 private:
  // Returns whether the player pressed a key or a pad's button (for the
  // wait at the end).
  bool handle(const SDL_Event& event);
  void obey(HostCommand command);
  bool frozen() const { return minimised_ || (hadFocus_ && !focused_); }
  bool stopping() const { return closed_ || (stop_ != nullptr && *stop_) || view_->displayLost(); }
  void showTitle();
  // The screen as it stands, with the notice of the moment over it.
  void show(const Screen& screen, GameTime now);
  // A few words over the picture for a moment.
  void notify(std::string notice);
  void waitWhileFrozen(const Screen& screen, GameTime now);
  void waitForKey(const Screen& screen, GameTime now);
  void saveSettings();

  bool replaying_;
  const std::atomic<bool>* stop_;
  // The keys that arrived since the last step.
  std::deque<std::string> typed_;
  // The last picture shown, for redrawing while the program waits.
  std::shared_ptr<const Screen> shown_;
  GameTime shownAt_ = 0;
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
  bool paused_ = false;       // the game waits in its pause for any key
  Notices notices_;
};

}  // namespace varlok
