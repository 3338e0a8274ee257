#pragma once
// The window and what it shows: the screen as a 320x200 texture, with the
// host's notice (and the hall of fame's list) over it, scaled sharp
// (nearest pixel) into the letterboxed area of the window, redrawn only when
// the picture changed or the window needs it. The window opens fully on the display's usable area, never
// smaller than 320x240, and keeps track of where the player puts it.
#include <SDL.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "host/present/colours.hpp"
#include "host/present/hall_list.hpp"
#include "host/present/scaler.hpp"
#include "host/sdl/display_loss.hpp"
#include "host/sdl/settings.hpp"
#include "host/sdl/window_fit.hpp"
#include "platform/screen.hpp"

namespace varlok {

// Where the window is: its size and place out of full screen.
struct Placement {
  WindowSize size;
  std::optional<WindowPosition> position;  // none: centred
  bool fullscreen = false;
};

class View {
 public:
  // Throws NoWindow when there is no display to open a window on.
  explicit View(const Placement& placement, Scaling scaling);
  ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // Shows the screen as it stands with the hall of fame's list over it
  // (null: none) and `notice` over both (empty: none); nothing is uploaded
  // or presented when the picture is the one already shown and the window
  // needs no redraw.
  void show(const Screen& screen, bool blinkOn, const std::string& notice, const HallView* hall);
  // The next picture shown is another run's: it is drawn whatever its
  // screen's version.
  void newRun() { shown_ = false; }
  // The window was exposed, resized or moved.
  void windowEvent(const SDL_WindowEvent& event);
  void toggleFullScreen();
  // Saves the picture as shown, without the notice, as the next
  // varlok-NNNN.png in `folder`; returns what to tell the player.
  std::string screenshot(const std::filesystem::path& folder) const;
  void setTitle(const std::string& title);

  // Where the player left the window: the placement it opened with, save
  // for what the player changed.
  Placement placement() const;
  // The connection to the display, or the window, is gone: nothing shows
  // any more; why, in a few words.
  bool displayLost() const { return watch_->lost(); }
  const char* whyLost() const { return watch_->why(); }
  // One of the display's own events.
  void systemEvent(const SDL_SysWMmsg& message) { watch_->systemEvent(message); }

 private:
  struct Destroy {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
    void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
  };
  void present();
  // Puts the window on the display's usable area once the window manager
  // has told the size of its frame, which takes a moment after it shows (a
  // busy one may take seconds; without one there is never a frame).
  void settle();
  bool fullScreen() const;

  std::unique_ptr<SDL_Window, Destroy> window_;
  std::unique_ptr<SDL_Renderer, Destroy> renderer_;
  std::unique_ptr<SDL_Texture, Destroy> texture_;
  std::optional<DisplayWatch> watch_;
  Scaling scaling_;
  std::unique_ptr<Picture> picture_ = std::make_unique<Picture>();
  // The picture with the notice over it, as uploaded while there is one.
  std::unique_ptr<Picture> noticed_ = std::make_unique<Picture>();
  std::string notice_;
  std::optional<HallView> hall_;
  bool shown_ = false;  // the picture holds something shown
  std::uint64_t version_ = 0;
  bool blinkOn_ = false;
  bool redraw_ = true;
  std::string title_;
  bool settled_ = false;
  // The placement asked for, where that put the window, and where it is now.
  Placement asked_;
  WindowArea opened_;
  WindowArea now_;
};

}  // namespace varlok
