// The screen's place in an output of any size: 4:3, as large as fits,
// centred, sharp.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "host/present/scaler.hpp"

namespace varlok {
namespace {

TEST(Scaler, FourByThreeAsLargeAsFits) {
  struct Case {
    int width;
    int height;
    Area area;
  };
  const std::vector<Case> cases{
      {960, 720, {0, 0, 960, 720}},        // the default window: no bars
      {1920, 1080, {240, 0, 1440, 1080}},  // wide: bars left and right
      {1000, 1000, {0, 125, 1000, 750}},   // tall: bars above and below
      {1921, 1080, {240, 0, 1440, 1080}},  // an odd pixel left over goes right
      {1366, 768, {171, 0, 1024, 768}},   {641, 480, {0, 0, 640, 480}},
      {320, 200, {26, 0, 267, 200}},       // 266.67 rounds to 267
      {321, 241, {0, 0, 321, 241}},        // 240.75 rounds to 241
      {3840, 2160, {480, 0, 2880, 2160}},  // a high-DPI drawable
  };
  for (const Case& c : cases) {
    const Area area = shownArea(c.width, c.height);
    EXPECT_EQ(area, c.area) << c.width << "x" << c.height;
    EXPECT_LE(area.x + area.width, c.width);
    EXPECT_LE(area.y + area.height, c.height);
  }
}

TEST(Scaler, IntegerScalingShowsWholePixelsAsLargeAsFit) {
  struct Case {
    int width;
    int height;
    Area area;  // each screen pixel area.width / 320 across, area.height / 200 down
  };
  const std::vector<Case> cases{
      {960, 720, {0, 60, 960, 600}},        // the default window: 3x3
      {640, 480, {0, 40, 640, 400}},        // 2x2
      {320, 240, {0, 20, 320, 200}},        // the smallest window: 1x1
      {1280, 1024, {0, 12, 1280, 1000}},    // 4x5, 4:3 of 1000 being 1333
      {1600, 1200, {0, 0, 1600, 1200}},     // 5x6, the 4:3 shape exactly
      {1920, 1080, {320, 40, 1280, 1000}},  // full HD: 4x5
      {1920, 1200, {160, 0, 1600, 1200}},   // 5x6
      {2560, 1440, {320, 20, 1920, 1400}},  // 6x7
      {3840, 2160, {640, 80, 2560, 2000}},  // 8x10
      {1000, 1200, {20, 200, 960, 800}},    // 1600 would not fit across: 3x4
      {1000, 750, {20, 75, 960, 600}},      // 3x3: 4:3 of 600 is 800, halfway to 960
      {319, 240, {0, 0, 319, 239}},         // smaller than the screen: fit
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shownArea(c.width, c.height, Scaling::integer), c.area) << c.width << "x" << c.height;
  }
}

// Every screen pixel a colour of its own: x in the low bits, y above.
std::unique_ptr<Picture> numberedPicture() {
  auto picture = std::make_unique<Picture>();
  for (int y = 0; y < Screen::height; ++y)
    for (int x = 0; x < Screen::width; ++x)
      (*picture)[static_cast<std::size_t>(y * Screen::width + x)] = Rgb(y << 12 | x);
  return picture;
}

struct Shown {
  int x, y;              // in the frame
  int screenX, screenY;  // what it shows; -1: a black bar
};

void expectShown(int width, int height, const std::vector<Shown>& table) {
  const auto picture = numberedPicture();
  std::vector<Rgb> frame(static_cast<std::size_t>(width * height), 0xABCDEFu);
  scalePicture(*picture, width, height, frame);
  for (const Shown& s : table) {
    const Rgb expected = s.screenX < 0 ? 0 : Rgb(s.screenY << 12 | s.screenX);
    EXPECT_EQ(frame[static_cast<std::size_t>(s.y * width + s.x)], expected)
        << width << "x" << height << " at " << s.x << "," << s.y;
  }
}

TEST(Scaler, EachFramePixelShowsTheScreenPixelUnderItsCentre) {
  // 960x720: three columns a screen pixel; 3.6 rows, so rows of 4 and 3.
  expectShown(960, 720,
              {{0, 0, 0, 0},
               {2, 0, 0, 0},
               {3, 0, 1, 0},
               {959, 0, 319, 0},
               {0, 3, 0, 0},
               {0, 4, 0, 1},
               {0, 6, 0, 1},
               {0, 7, 0, 2},
               {480, 360, 160, 100},
               {959, 719, 319, 199}});
  // 1920x1080: bars of 240 pixels beside a 1440x1080 picture.
  expectShown(1920, 1080,
              {{0, 0, -1, -1},
               {239, 1079, -1, -1},
               {240, 0, 0, 0},
               {1679, 1079, 319, 199},
               {1680, 500, -1, -1},
               {1919, 0, -1, -1}});
  // The native size: each screen pixel once across, 1.2 times down.
  expectShown(320, 240, {{0, 0, 0, 0}, {319, 0, 319, 0}, {0, 5, 0, 4}, {0, 6, 0, 5}, {0, 239, 0, 199}});
}

TEST(Scaler, EveryScreenRowAndColumnIsShownAtA4To3Size) {
  const auto picture = numberedPicture();
  std::vector<Rgb> frame(960 * 720);
  scalePicture(*picture, 960, 720, frame);
  std::vector<int> rowsShown(Screen::height), columnsShown(Screen::width);
  for (int y = 0; y < 720; ++y) ++rowsShown[static_cast<std::size_t>(frame[static_cast<std::size_t>(y * 960)] >> 12)];
  for (int x = 0; x < 960; ++x) ++columnsShown[static_cast<std::size_t>(frame[static_cast<std::size_t>(x)] & 0xFFF)];
  for (const int rows : rowsShown) EXPECT_TRUE(rows == 3 || rows == 4);
  for (const int columns : columnsShown) EXPECT_EQ(columns, 3);
}

}  // namespace
}  // namespace varlok
