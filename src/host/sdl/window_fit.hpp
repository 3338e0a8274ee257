#pragma once
// Where the window goes: the size asked for, shrunk to the part of the
// display that windows may use (without panels and docks) so that the whole
// window, title bar and frame included, shows; never smaller than 320x240.
#include <optional>

#include "host/sdl/settings.hpp"

namespace varlok {

inline constexpr WindowSize smallestWindow{320, 240};

struct WindowArea {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const WindowArea&) const = default;
};

// What the window manager's frame adds around the window.
struct WindowFrame {
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
};

// The window's own area (inside the frame): `wanted` at its own shape, as
// large as fits `usable` up to `wanted`, at `position` moved as little as
// puts it fully on `usable`, or centred there without one.
WindowArea fitWindow(WindowSize wanted, std::optional<WindowPosition> position, WindowArea usable, WindowFrame frame);

}  // namespace varlok
