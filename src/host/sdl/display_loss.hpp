#pragma once
// The display can go away under the window: the X server stops, or the
// connection is killed. Xlib's own handlers then print a few lines and end
// the process on the spot, and the run's trace, recording and dumps are lost.
// Watched, the display is marked lost instead and the run ends in order. So
// does a run whose window another program destroyed, which would otherwise
// wait, frozen, for a window that never comes back.
#include <SDL.h>

namespace varlok {

class DisplayWatch {
 public:
  // Watches the display of `window` when it is an X display; other displays
  // are never seen lost. The window host hands it the display's own events.
  explicit DisplayWatch(SDL_Window* window);

  // One of the display's own events (SDL_SYSWMEVENT).
  void systemEvent(const SDL_SysWMmsg& message);
  // The display, or the window on it, is gone; why, in a few words.
  bool lost() const;
  const char* why() const;

 private:
  unsigned long window_ = 0;  // the X window watched
  bool windowGone_ = false;
};

}  // namespace varlok
