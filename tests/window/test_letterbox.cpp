// The screen's place in the window: 4:3, as large as fits, centred.
#include <gtest/gtest.h>

#include <vector>

#include "host/sdl/letterbox.hpp"

namespace varlok {
namespace {

TEST(Letterbox, FourByThreeAsLargeAsFits) {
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

}  // namespace
}  // namespace varlok
