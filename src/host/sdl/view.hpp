#pragma once
// The window and what it shows: the screen as a 320x200 texture, scaled
// sharp (nearest pixel) into the letterboxed area of the window, redrawn
// only when the picture changed or the window needs it.
#include <SDL.h>

#include <memory>
#include <string>

#include "host/colours.hpp"
#include "platform/screen.hpp"

namespace varlok {

struct WindowOptions;

class View {
 public:
  // Throws NoWindow when there is no display to open a window on.
  explicit View(const WindowOptions& options);
  ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // Shows the screen as it stands; nothing is uploaded or presented when the
  // picture is the one already shown and the window needs no redraw.
  void show(const Screen& screen, bool blinkOn);
  // The window was exposed or resized: the next show() draws again.
  void needRedraw() { redraw_ = true; }
  void toggleFullScreen();
  // Saves the picture as shown to varlok-NNNN.png in the current directory.
  void screenshot() const;

 private:
  struct Destroy {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
    void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
  };
  void present();

  std::unique_ptr<SDL_Window, Destroy> window_;
  std::unique_ptr<SDL_Renderer, Destroy> renderer_;
  std::unique_ptr<SDL_Texture, Destroy> texture_;
  std::unique_ptr<Picture> picture_ = std::make_unique<Picture>();
  bool shown_ = false;  // the picture holds something shown
  std::uint64_t version_ = 0;
  bool blinkOn_ = false;
  bool redraw_ = true;
};

}  // namespace varlok
