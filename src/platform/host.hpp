#pragma once
// What shows the machine: a window, or nothing at all. The machine calls its
// host whenever game time crosses a frame boundary (60 a second).
#include <span>

#include "platform/game_time.hpp"
#include "platform/keyboard.hpp"
#include "platform/screen.hpp"
#include "platform/speaker.hpp"

namespace varlok {

class Host {
 public:
  virtual ~Host() = default;

  // At every frame boundary: show the screen, type the keys that arrived into
  // the keyboard, play what the speaker sounded since the last frame, and in a
  // window wait until real time catches up with `now`. May throw ProgramEnd
  // (the window was closed) or MachineFailure (the display went away).
  virtual void frame(const Screen& screen, GameTime now, std::span<const ToneSegment> sound, Keyboard& keyboard) = 0;

  // Once, when the run has ended: the screen as the run left it and the sound
  // not yet handed over. After a failure the message is on the screen.
  // `lingers`: the program ended by itself (its farewell, a failure), and a
  // window keeps its last picture a while for the player to read.
  virtual void finish(const Screen& screen, GameTime now, std::span<const ToneSegment> sound, bool lingers) = 0;
};

// The host of tests and headless runs: nothing is shown and nothing waits.
class NullHost final : public Host {
 public:
  void frame(const Screen&, GameTime, std::span<const ToneSegment>, Keyboard&) override {}
  void finish(const Screen&, GameTime, std::span<const ToneSegment>, bool) override {}
};

}  // namespace varlok
