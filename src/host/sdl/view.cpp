#include "host/sdl/view.hpp"

#include <iostream>
#include <stdexcept>

#include "host/scaler.hpp"
#include "host/screen_dump.hpp"
#include "host/sdl/quiet_stderr.hpp"
#include "host/sdl/screenshot_name.hpp"
#include "host/window.hpp"

namespace varlok {
namespace {

// 960x720 is the screen three times over at its 4:3 shape; --scale N makes
// it N x 320 by N x 240.
constexpr int defaultScale = 3;
constexpr int shapeWidth = 320;
constexpr int shapeHeight = 240;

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

void startVideo() {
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

}  // namespace

View::View(const WindowOptions& options) {
  startVideo();
  const int scale = options.scale > 0 ? options.scale : defaultScale;
  // Hidden until the renderer is made: an OpenGL renderer makes the window
  // anew, which would flash on the screen.
  Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_.reset(SDL_CreateWindow("Varlok", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, scale * shapeWidth,
                                 scale * shapeHeight, flags));
  if (!window_) noWindow();
  SDL_SetWindowMinimumSize(window_.get(), shapeWidth, shapeHeight);
  // The pace comes from the host's own clock, never from waiting on vsync.
  renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
  if (!renderer_) noWindow();
  texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, Screen::width,
                                   Screen::height));
  if (!texture_) noWindow();
  SDL_SetTextureScaleMode(texture_.get(), SDL_ScaleModeNearest);
  SDL_ShowWindow(window_.get());
  showCursor(window_.get());
  SDL_StartTextInput();
}

View::~View() {
  texture_.reset();
  renderer_.reset();
  window_.reset();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void View::show(const Screen& screen, bool blinkOn) {
  // Blinking shows only on the text screen.
  const bool blinks = screen.mode() == ScreenMode::text && blinkOn != blinkOn_;
  if (!shown_ || screen.version() != version_ || blinks) {
    renderPicture(screen, blinkOn, *picture_);
    SDL_UpdateTexture(texture_.get(), nullptr, picture_->data(), Screen::width * static_cast<int>(sizeof(Rgb)));
    shown_ = true;
    version_ = screen.version();
    blinkOn_ = blinkOn;
    redraw_ = true;
  }
  if (redraw_) present();
}

void View::present() {
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer_.get(), &width, &height);
  const Area area = shownArea(width, height);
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

void View::screenshot() const {
  if (!shown_) return;
  const auto path = nextScreenshotName(".");
  if (!path) {
    std::cerr << "varlok: no screenshot: varlok-0001.png to varlok-9999.png are all taken\n";
    return;
  }
  try {
    writePng(*picture_, path->string());
  } catch (const std::runtime_error& error) {
    std::cerr << "varlok: no screenshot: " << error.what() << '\n';
  }
}

}  // namespace varlok
