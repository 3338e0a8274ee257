#pragma once
// The display can go away under the window: the X server stops, or the
// connection is killed. Xlib's own handlers then print a few lines and end
// the process on the spot, and the run's trace, recording and dumps are lost.
// Watched, the display is marked lost instead and the run ends in order.
#include <SDL.h>

namespace varlok {

class DisplayWatch {
 public:
  // Watches the display of `window` when it is an X display; other displays
  // are never seen lost.
  explicit DisplayWatch(SDL_Window* window);

  bool lost() const;
};

}  // namespace varlok
