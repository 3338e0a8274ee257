#include "host/sdl/display_loss.hpp"

#include <SDL_syswm.h>

#include <atomic>

namespace varlok {
namespace {

// Xlib's handlers are the process's, and one window at a time is open.
std::atomic<bool> displayLost{false};

// Instead of printing and then calling exit(): Xlib marks the display dead,
// every later call on it returns at once, and the window host sees the flag
// at its next frame.
int quietIoError(Display*) { return 0; }
void markLost(Display*, void*) { displayLost = true; }

// A request that failed, such as one on a window the server has already
// destroyed while the connection goes down, is no reason to end the run;
// Xlib's default handler would end it at once.
int ignoreError(Display*, XErrorEvent*) { return 0; }

}  // namespace

DisplayWatch::DisplayWatch(SDL_Window* window) {
  displayLost = false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  XSetIOErrorHandler(quietIoError);
  XSetIOErrorExitHandler(info.info.x11.display, markLost, nullptr);
  XSetErrorHandler(ignoreError);
  // The window's destruction comes as an X event of its own, which SDL
  // passes on only when asked.
  window_ = info.info.x11.window;
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void DisplayWatch::systemEvent(const SDL_SysWMmsg& message) {
  if (message.subsystem != SDL_SYSWM_X11) return;
  const XEvent& event = message.msg.x11.event;
  if (event.type == DestroyNotify && event.xdestroywindow.window == window_) windowGone_ = true;
}

bool DisplayWatch::lost() const { return displayLost || windowGone_; }

const char* DisplayWatch::why() const { return displayLost ? "the display went away" : "the window went away"; }

}  // namespace varlok
