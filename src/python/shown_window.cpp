#include "python/shown_window.hpp"

#include <utility>

#include "host/window.hpp"

namespace varlok::python {

// Keys typed into the window are the player's, and an agent plays: the
// window takes them as a replay takes them, for its own keys only.
ShownWindow::ShownWindow() : host_(openWindow(WindowOptions{}, true)) {}

ShownWindow::~ShownWindow() = default;

void ShownWindow::restart(GameTime now) { offset_ = shown_ - now; }

void ShownWindow::show(std::vector<Frame> frames) {
  for (Frame& frame : frames) {
    if (!host_) return;
    frame.at += offset_;
    for (ToneSegment& segment : frame.sound) {
      segment.start += offset_;
      segment.end += offset_;
    }
    host_->present(frame);
    shown_ = frame.at;
    if (host_->ended()) {
      host_->finish(frame, false);
      host_.reset();
    }
  }
}

void ShownWindow::close(const Machine& machine) {
  if (!host_) return;
  host_->finish(Frame{.at = shown_, .screen = std::make_shared<const Screen>(machine.screen()), .sound = {}}, false);
  host_.reset();
}

}  // namespace varlok::python
