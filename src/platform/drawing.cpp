// The drawing operations of the graphics screen: points, lines, boxes,
// circles and arcs, and the flood fill.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/screen.hpp"

namespace varlok {

namespace {

constexpr int colours = 4;  // colour numbers 0-3 on the graphics screen

// The machine's integers are 16 bits wide; a larger circle is no circle of
// this screen, and refusing it keeps the point generation short.
constexpr int largestRadius = 32767;

// 1/sqrt(2) and 2 pi as the machine holds them, in single precision.
constexpr float inverseRootTwo = 0.70710677f;
constexpr float twoPi = 6.2831855f;

// The flood fill keeps its pending seeds in a fixed work area, as the machine
// did; a fill that needs more stops with "Out of memory". A seed is a stretch
// of unfilled pixels found above or below a filled run. Measured: a fill of
// the empty screen holds at most 2 seeds at once, the playfield's ridge about
// 15, a screen strewn with random dots some 5000; only a comb of one-pixel
// teeth in every other row, over 30000, runs out.
constexpr std::size_t fillWorkSeeds = 16384;

int clampX(int x) { return std::clamp(x, 0, Screen::width - 1); }
int clampY(int y) { return std::clamp(y, 0, Screen::height - 1); }

// Vertical offsets shrink to 213/256 (5:6) because the screen's pixels are
// taller than wide.
int scaledOffset(int offset) { return (213 * offset + 128) / 256; }

// Halves away from zero, as the machine rounds a single to an integer.
int roundToInteger(float value) { return static_cast<int>(std::lround(value)); }

bool isRadius(int radius) { return radius >= 0 && radius <= largestRadius; }
bool isArcAngle(float angle) { return angle >= 0.0f && angle <= twoPi; }

// A circle has n positions to an eighth of its round.
int eighthPositions(int radius) { return roundToInteger(static_cast<float>(radius) * inverseRootTwo); }

// An arc angle from 0 to 2 pi becomes one of the circle's 8n positions.
int arcPosition(float angle, int positions) { return roundToInteger(angle / twoPi * static_cast<float>(positions)); }

}  // namespace

Refusal Screen::usePen(int colour) {
  if (colour < 0) return illegalFunctionCall;
  if (colour < colours) pen_ = colour;
  return nullptr;
}

void Screen::plot(int x, int y) {
  if (x < 0 || x >= width || y < 0 || y >= height) return;
  pixels_[static_cast<std::size_t>(y * width + x)] = static_cast<std::uint8_t>(pen_);
}

Refusal Screen::setPixel(int x, int y, int colour) {
  if (const Refusal refused = usePen(colour)) return refused;
  plot(x, y);
  ++version_;
  return nullptr;
}

Refusal Screen::drawLine(int x1, int y1, int x2, int y2, int colour) {
  if (const Refusal refused = usePen(colour)) return refused;
  // The next short form starts from the end as given; being clamped again,
  // it starts at the same pixel as this line ended.
  pointX_ = x2;
  pointY_ = y2;
  x1 = clampX(x1);
  y1 = clampY(y1);
  x2 = clampX(x2);
  y2 = clampY(y2);

  const int stepX = x2 < x1 ? -1 : 1;
  const int stepY = y2 < y1 ? -1 : 1;
  const int spanX = std::abs(x2 - x1);
  const int spanY = std::abs(y2 - y1);
  const bool yMajor = spanY >= spanX;
  const int major = yMajor ? spanY : spanX;
  const int minor = yMajor ? spanX : spanY;
  int error = major / 2;
  int x = x1;
  int y = y1;
  for (int count = 0; count <= major; ++count) {
    plot(x, y);
    error += minor;
    if (error >= major) {
      error -= major;
      if (yMajor) {
        x += stepX;
      } else {
        y += stepY;
      }
    }
    if (yMajor) {
      y += stepY;
    } else {
      x += stepX;
    }
  }
  ++version_;
  return nullptr;
}

Refusal Screen::drawLineTo(int x2, int y2, int colour) { return drawLine(pointX_, pointY_, x2, y2, colour); }

Refusal Screen::fillBox(int x1, int y1, int x2, int y2, int colour) {
  if (const Refusal refused = usePen(colour)) return refused;
  const int left = clampX(std::min(x1, x2));
  const int right = clampX(std::max(x1, x2));
  const int top = clampY(std::min(y1, y2));
  const int bottom = clampY(std::max(y1, y2));
  for (int y = top; y <= bottom; ++y) {
    const auto row = pixels_.begin() + y * width;
    std::fill(row + left, row + right + 1, static_cast<std::uint8_t>(pen_));
  }
  ++version_;
  return nullptr;
}

Refusal Screen::drawCircle(int cx, int cy, int radius, int colour) {
  if (!isRadius(radius)) return illegalFunctionCall;
  const int n = eighthPositions(radius);
  if (const Refusal refused = usePen(colour)) return refused;
  traceCircle(cx, cy, radius, n, 0, 8 * n);
  ++version_;
  return nullptr;
}

Refusal Screen::drawArc(int cx, int cy, int radius, int colour, float start, float end) {
  if (!isRadius(radius) || !isArcAngle(start) || !isArcAngle(end)) return illegalFunctionCall;
  const int n = eighthPositions(radius);
  const int first = arcPosition(start, 8 * n);
  const int last = arcPosition(end, 8 * n);
  if (const Refusal refused = usePen(colour)) return refused;
  traceCircle(cx, cy, radius, n, first, last);
  ++version_;
  return nullptr;
}

// The circle's points come from a half-pixel grid, each point drawn in all
// eight octants by symmetry. Positions are counted counter-clockwise from the
// rightmost point, n to an eighth; the points from position `first` to
// `last` are drawn, going round past position 0 when `first` is the larger.
void Screen::traceCircle(int cx, int cy, int radius, int n, int first, int last) {
  const auto point = [&](std::int64_t x, std::int64_t y, int position) {
    const bool inArc = first <= last ? first <= position && position <= last : position <= last || position >= first;
    if (inArc && x >= 0 && x < width && y >= 0 && y < height) plot(static_cast<int>(x), static_cast<int>(y));
  };

  int k = 0;
  int b = 2 * radius;
  int t = 0;
  for (;;) {
    if (k % 2 == 0) {
      const int i = k / 2;
      const int j = (b + 1) / 2;
      const std::int64_t x = cx;
      const std::int64_t y = cy;
      point(x + j, y - scaledOffset(i), i);
      point(x - i, y - scaledOffset(j), 2 * n + i);
      point(x - j, y + scaledOffset(i), 4 * n + i);
      point(x + i, y + scaledOffset(j), 6 * n + i);
      point(x + i, y - scaledOffset(j), 2 * n - i);
      point(x - j, y - scaledOffset(i), 4 * n - i);
      point(x - i, y + scaledOffset(j), 6 * n - i);
      point(x + j, y + scaledOffset(i), 8 * n - i);
      if (k >= b) break;
    }
    ++k;
    t += 2 * k - 1;
    if (t >= 0) {
      t -= 2 * b - 1;
      --b;
    }
  }
}

// A scanline fill: each seed grows into the widest run of its row that can
// be filled, and every stretch of fillable pixels just above and below that
// run becomes a seed of its own.
Refusal Screen::floodFill(int x, int y, int paint, int border) {
  if (border < 0) return illegalFunctionCall;
  if (const Refusal refused = usePen(paint)) return refused;
  ++version_;
  if (x < 0 || x >= width || y < 0 || y >= height) return nullptr;

  const auto colour = static_cast<std::uint8_t>(pen_);
  // Painting in the border colour turns every painted point into border, so
  // only a fill in another colour must remember the points it painted. The
  // game's fills all paint their border colour.
  std::vector<std::uint8_t> filled(colour == border ? 0 : static_cast<std::size_t>(width * height));
  const auto index = [](int px, int py) { return static_cast<std::size_t>(py * width + px); };
  const auto fillable = [&](int px, int py) {
    const std::size_t at = index(px, py);
    return pixels_[at] != border && (filled.empty() || filled[at] == 0);
  };

  struct Seed {
    std::int16_t x;
    std::int16_t y;
  };
  std::vector<Seed> seeds;
  // The work area ran out: what was painted stays painted.
  bool outOfRoom = false;
  const auto addSeed = [&](int px, int py) {
    if (seeds.size() == fillWorkSeeds) {
      outOfRoom = true;
      return;
    }
    seeds.push_back({static_cast<std::int16_t>(px), static_cast<std::int16_t>(py)});
  };

  addSeed(x, y);
  while (!seeds.empty() && !outOfRoom) {
    const Seed seed = seeds.back();
    seeds.pop_back();
    if (!fillable(seed.x, seed.y)) continue;
    int left = seed.x;
    int right = seed.x;
    while (left > 0 && fillable(left - 1, seed.y)) --left;
    while (right < width - 1 && fillable(right + 1, seed.y)) ++right;
    std::fill(pixels_.begin() + static_cast<std::ptrdiff_t>(index(left, seed.y)),
              pixels_.begin() + static_cast<std::ptrdiff_t>(index(right, seed.y)) + 1, colour);
    if (!filled.empty()) {
      std::fill(filled.begin() + static_cast<std::ptrdiff_t>(index(left, seed.y)),
                filled.begin() + static_cast<std::ptrdiff_t>(index(right, seed.y)) + 1, std::uint8_t{1});
    }
    for (const int py : {seed.y - 1, seed.y + 1}) {
      if (py < 0 || py >= height) continue;
      for (int px = left; px <= right; ++px) {
        if (!fillable(px, py)) continue;
        addSeed(px, py);
        while (px < right && fillable(px + 1, py)) ++px;
      }
    }
  }
  return outOfRoom ? outOfMemory : nullptr;
}

}  // namespace varlok
