#include "host/sdl/letterbox.hpp"

#include <cstdint>

namespace varlok {

Area shownArea(int width, int height) {
  Area area;
  // Compared in 64 bits: width x 3 against height x 4.
  if (std::int64_t{width} * 3 >= std::int64_t{height} * 4) {
    area.height = height;
    area.width = static_cast<int>((std::int64_t{height} * 4 + 1) / 3);
  } else {
    area.width = width;
    area.height = static_cast<int>((std::int64_t{width} * 3 + 2) / 4);
  }
  area.x = (width - area.width) / 2;
  area.y = (height - area.height) / 2;
  return area;
}

}  // namespace varlok
