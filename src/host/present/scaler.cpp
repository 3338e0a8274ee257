#include "host/present/scaler.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace varlok {
namespace {

// The screen pixel under the centre of output pixel `at` of an area `size`
// pixels long showing `screenSize` pixels: (at + 1/2) x screenSize / size.
int sourceOf(int at, int size, int screenSize) {
  return static_cast<int>((2 * std::int64_t{at} + 1) * screenSize / (2 * std::int64_t{size}));
}

// The 4:3 shape in whole screen pixels: `rows` output rows a screen row and
// the columns nearest to 4:3 of that, rows x 200 x 4/3 / 320 = rows x 5/6.
int columnsFor(int rows) { return (5 * rows + 3) / 6; }

Area wholePixelArea(int width, int height) {
  for (int rows = height / Screen::height; rows > 0; --rows) {
    const int columns = columnsFor(rows);
    if (columns * Screen::width > width) continue;
    Area area{0, 0, columns * Screen::width, rows * Screen::height};
    area.x = (width - area.width) / 2;
    area.y = (height - area.height) / 2;
    return area;
  }
  return shownArea(width, height, Scaling::fit);
}

}  // namespace

Area shownArea(int width, int height, Scaling scaling) {
  if (scaling == Scaling::integer) return wholePixelArea(width, height);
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

void scalePicture(const Picture& picture, int width, int height, std::span<Rgb> frame) {
  std::fill(frame.begin(), frame.end(), Rgb{0});
  const Area area = shownArea(width, height);
  std::vector<int> columns(static_cast<std::size_t>(area.width));
  for (int x = 0; x < area.width; ++x) columns[static_cast<std::size_t>(x)] = sourceOf(x, area.width, Screen::width);
  for (int y = 0; y < area.height; ++y) {
    const Rgb* source = &picture[static_cast<std::size_t>(sourceOf(y, area.height, Screen::height) * Screen::width)];
    Rgb* out = &frame[static_cast<std::size_t>((area.y + y) * width + area.x)];
    for (int x = 0; x < area.width; ++x) out[x] = source[columns[static_cast<std::size_t>(x)]];
  }
}

}  // namespace varlok
