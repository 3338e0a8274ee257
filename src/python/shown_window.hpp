#pragma once
// The "human" render mode: a window that shows an environment's game at the
// game's pace, with its sound. An environment's game time goes back at every
// reset and restore; the window's goes on, each new stretch of frames shown
// as following the last.
#include <memory>
#include <vector>

#include "host/host.hpp"
#include "platform/machine.hpp"

namespace varlok::python {

class ShownWindow {
 public:
  // Throws NoWindow where no window can be opened (no display).
  ShownWindow();
  ~ShownWindow();
  ShownWindow(const ShownWindow&) = delete;
  ShownWindow& operator=(const ShownWindow&) = delete;

  // The frames that follow start at `now` of their machine.
  void restart(GameTime now);
  // Shows each frame when it is due. Once the player has closed the window
  // nothing more is shown.
  void show(std::vector<Frame> frames);
  // Shows the screen as it stands and lets the last sound play out; the
  // window closes.
  void close(const Machine& machine);

 private:
  std::unique_ptr<Host> host_;
  GameTime offset_ = 0;  // added to the machine's game time
  GameTime shown_ = 0;   // the window's game time of the last frame shown
};

}  // namespace varlok::python
