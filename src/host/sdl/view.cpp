#include "host/sdl/view.hpp"

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "host/files/screen_dump.hpp"
#include "host/files/screenshot.hpp"
#include "host/present/hall_list.hpp"
#include "host/present/notice_overlay.hpp"
#include "host/present/scaler.hpp"
#include "host/sdl/quiet_stderr.hpp"
#include "host/window.hpp"

namespace varlok {
namespace {

[[noreturn]] void noWindow(const std::string& reason) {
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  throw NoWindow("cannot open a window: " + reason + "; --headless runs without one");
}

[[noreturn]] void noWindow() { noWindow(SDL_GetError()); }

// Without a display SDL falls back to drivers that draw into memory; a
// window there shows nothing, unless SDL_VIDEODRIVER asked for one of them.
bool invisible(const char* driver) {
  const std::string name = driver == nullptr ? "" : driver;
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  return (name == "offscreen" || name == "dummy" || name == "evdev") && (asked == nullptr || name != asked);
}

// The window's class, which names the program to the desktop: the menu
// entry's StartupWMClass says the same, so the desktop shows the window as
// the entry's (under Wayland the class is the window's app id, which names
// the entry outright). SDL takes it from the environment only, where a
// class the player set wins.
constexpr const char* windowClass = "org.varlok.Varlok";

void startVideo() {
  setenv("SDL_VIDEO_X11_WMCLASS", windowClass, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", windowClass, 0);
  int failed = 0;
  {
    const QuietStderr quiet;
    failed = SDL_InitSubSystem(SDL_INIT_VIDEO);
  }
  if (failed != 0) noWindow();
  if (invisible(SDL_GetCurrentVideoDriver())) noWindow("no display found");
}

void showCursor(SDL_Window* window) {
  const bool fullScreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_ShowCursor(fullScreen ? SDL_DISABLE : SDL_ENABLE);
}

WindowArea usableArea(const std::optional<WindowPosition>& position, WindowSize size) {
  int display = 0;
  if (position) {
    const SDL_Point point{position->x, position->y};
    display = std::max(0, SDL_GetPointDisplayIndex(&point));
  }
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(display, &usable) != 0 && SDL_GetDisplayBounds(display, &usable) != 0) {
    return {0, 0, size.width, size.height};
  }
  return {usable.x, usable.y, usable.w, usable.h};
}

}  // namespace

View::View(const Placement& placement, Scaling scaling) : scaling_(scaling), asked_(placement) {
  startVideo();
  // Where the window goes before its frame is known; settle() corrects that.
  const WindowArea area =
      fitWindow(placement.size, placement.position, usableArea(placement.position, placement.size), {});
  // Hidden until the renderer is made: an OpenGL renderer makes the window
  // anew, which would flash on the screen.
  Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (placement.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_.reset(SDL_CreateWindow("Varlok", area.x, area.y, area.width, area.height, flags));
  if (!window_) noWindow();
  // The pace comes from the host's own clock, never from waiting on vsync.
  renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
  if (!renderer_) noWindow();
  texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, Screen::width,
                                   Screen::height));
  if (!texture_) noWindow();
  SDL_SetTextureScaleMode(texture_.get(), SDL_ScaleModeNearest);
  // Only now: the window the renderer made anew has none of the hints that
  // were given to the first.
  SDL_SetWindowMinimumSize(window_.get(), smallestWindow.width, smallestWindow.height);
  SDL_ShowWindow(window_.get());
  watch_.emplace(window_.get());
  title_ = "Varlok";
  opened_ = now_ = area;
  // A window in full screen is where it belongs.
  settled_ = placement.fullscreen;
  showCursor(window_.get());
  SDL_StartTextInput();
}

void View::settle() {
  if (settled_) return;
  WindowFrame frame;
  if (SDL_GetWindowBordersSize(window_.get(), &frame.top, &frame.left, &frame.bottom, &frame.right) != 0 ||
      (frame.top | frame.left | frame.bottom | frame.right) == 0) {
    return;
  }
  settled_ = true;
  if (fullScreen()) return;
  opened_ = fitWindow(asked_.size, asked_.position, usableArea(asked_.position, asked_.size), frame);
  SDL_SetWindowSize(window_.get(), opened_.width, opened_.height);
  // A window manager puts a new window's frame, not the window, where the
  // program asked; placed again, the window itself goes there.
  SDL_SetWindowPosition(window_.get(), opened_.x, opened_.y);
  now_ = opened_;
}

View::~View() {
  if (displayLost()) {
    // Every call on a lost display returns at once, but destroying a window
    // waits for the display to confirm it, forever: the process is ending,
    // and leaves them to it.
    texture_.release();
    renderer_.release();
    window_.release();
    return;
  }
  texture_.reset();
  renderer_.reset();
  window_.reset();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool View::fullScreen() const { return (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0; }

void View::windowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      if (!fullScreen()) {
        now_.width = event.data1;
        now_.height = event.data2;
      }
      redraw_ = true;
      break;
    case SDL_WINDOWEVENT_MOVED:
      if (!fullScreen()) {
        now_.x = event.data1;
        now_.y = event.data2;
      }
      break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      redraw_ = true;
      break;
    default:
      break;
  }
}

Placement View::placement() const {
  Placement now = asked_;
  now.fullscreen = fullScreen();
  if (now_.width != opened_.width || now_.height != opened_.height) now.size = {now_.width, now_.height};
  if (now_.x != opened_.x || now_.y != opened_.y) now.position = WindowPosition{now_.x, now_.y};
  return now;
}

void View::setTitle(const std::string& title) {
  if (title == title_) return;
  title_ = title;
  SDL_SetWindowTitle(window_.get(), title.c_str());
}
void View::show(const Screen& screen, bool blinkOn, const std::string& notice, const HallView* hall) {
  settle();
  // Blinking shows only on the text screen.
  const bool blinks = screen.mode() == ScreenMode::text && blinkOn != blinkOn_;
  const bool hallChanged = (hall != nullptr) != hall_.has_value() || (hall != nullptr && *hall != *hall_);
  if (!shown_ || screen.version() != version_ || blinks || notice != notice_ || hallChanged) {
    renderPicture(screen, blinkOn, *picture_);
    const Picture* uploaded = picture_.get();
    if (!notice.empty() || hall != nullptr) {
      *noticed_ = *picture_;
      if (hall != nullptr) drawHall(*hall, *noticed_);
      drawNotice(notice, *noticed_);
      uploaded = noticed_.get();
    }
    if (hall != nullptr) {
      hall_ = *hall;
    } else {
      hall_.reset();
    }
    SDL_UpdateTexture(texture_.get(), nullptr, uploaded->data(), Screen::width * static_cast<int>(sizeof(Rgb)));
    shown_ = true;
    version_ = screen.version();
    blinkOn_ = blinkOn;
    notice_ = notice;
    redraw_ = true;
  }
  if (redraw_) present();
}

void View::present() {
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer_.get(), &width, &height);
  const Area area = shownArea(width, height, scaling_);
  const SDL_Rect target{area.x, area.y, area.width, area.height};
  SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, SDL_ALPHA_OPAQUE);
  SDL_RenderClear(renderer_.get());
  SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, &target);
  SDL_RenderPresent(renderer_.get());
  redraw_ = false;
}

void View::toggleFullScreen() {
  const bool fullScreen = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(window_.get(), fullScreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  showCursor(window_.get());
  redraw_ = true;
}

std::string View::screenshot(const std::filesystem::path& folder) const {
  if (!shown_) return {};
  const Screenshot shot = saveScreenshot(*picture_, folder);
  if (shot.saved.empty()) {
    std::cerr << "varlok: no screenshot: " << shot.failure << '\n';
    return "No screenshot: " + shot.failure;
  }
  return "Saved " + shownPath(shot.saved, std::getenv("HOME"));
}

}  // namespace varlok
