#pragma once
// The window host: at each frame boundary it queues the sound of the frame,
// sleeps until real time catches up with game time, types the keys that
// arrived into the machine's keyboard and shows the screen. Game time stands
// still while the window is minimised, or after it had the focus and lost it.
#include <SDL.h>

#include <chrono>
#include <optional>

#include "host/sdl/audio_out.hpp"
#include "host/sdl/key_mapping.hpp"
#include "host/sdl/pace.hpp"
#include "host/sdl/view.hpp"
#include "host/window.hpp"
#include "platform/host.hpp"

namespace varlok {

class WindowHost final : public Host {
 public:
  // `replaying`: a key script types the keys; the player's are ignored.
  WindowHost(const WindowOptions& options, bool replaying);

  void frame(const Screen& screen, GameTime now, std::span<const ToneSegment> sound, Keyboard& keyboard) override;
  void finish(const Screen& screen, GameTime now, std::span<const ToneSegment> sound, bool failed) override;

  // Right after a frame: how long until the last of its sound is heard,
  // that is how far the sound trails the picture (the pace benchmark's).
  std::chrono::microseconds soundLatency() const { return audio_ ? audio_->latency() : std::chrono::microseconds{}; }

 private:
  // Returns whether the player pressed a key (for the wait after a failure).
  bool handle(const SDL_Event& event, Keyboard* keyboard);
  bool frozen() const { return minimised_ || (hadFocus_ && !focused_); }
  void waitWhileFrozen(const Screen& screen, GameTime now, Keyboard& keyboard);
  void waitForKey(const Screen& screen, GameTime now);

  bool replaying_;
  // Both go at the end of the run, so the window closes there.
  std::optional<View> view_;
  std::optional<AudioOut> audio_;
  KeyTranslator keys_;
  Pace pace_;
  bool minimised_ = false;
  bool hadFocus_ = false;
  bool focused_ = false;
  bool closed_ = false;
};

}  // namespace varlok
