#include "host/sdl/window_fit.hpp"

#include <algorithm>
#include <cstdint>

namespace varlok {
namespace {

// `low` when the window is too large to fit whichever way: its top left
// stays on the screen, with the title bar.
int within(int value, int low, int high) { return std::max(low, std::min(value, high)); }

}  // namespace

WindowArea fitWindow(WindowSize wanted, std::optional<WindowPosition> position, WindowArea usable, WindowFrame frame) {
  const int roomWidth = usable.width - frame.left - frame.right;
  const int roomHeight = usable.height - frame.top - frame.bottom;
  WindowArea area{0, 0, wanted.width, wanted.height};
  // The shape kept: shrunk by the tighter of the two sides.
  const auto w = static_cast<std::int64_t>(wanted.width);
  const auto h = static_cast<std::int64_t>(wanted.height);
  if (area.width > roomWidth || area.height > roomHeight) {
    if (w * roomHeight > h * roomWidth) {
      area.width = roomWidth;
      area.height = static_cast<int>(h * roomWidth / w);
    } else {
      area.height = roomHeight;
      area.width = static_cast<int>(w * roomHeight / h);
    }
  }
  area.width = std::max(area.width, smallestWindow.width);
  area.height = std::max(area.height, smallestWindow.height);

  const int left = usable.x + frame.left;
  const int top = usable.y + frame.top;
  const int right = usable.x + usable.width - frame.right - area.width;
  const int bottom = usable.y + usable.height - frame.bottom - area.height;
  if (position) {
    area.x = within(position->x, left, right);
    area.y = within(position->y, top, bottom);
  } else {
    area.x = std::max(left, left + (roomWidth - area.width) / 2);
    area.y = std::max(top, top + (roomHeight - area.height) / 2);
  }
  return area;
}

}  // namespace varlok
