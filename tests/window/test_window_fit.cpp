// Where the window goes on the display's usable area, frame and all.
#include <gtest/gtest.h>

#include <vector>

#include "host/sdl/window_fit.hpp"

namespace varlok {
namespace {

TEST(WindowFit, TheWholeWindowShowsOnTheUsableArea) {
  const WindowArea screen{0, 0, 1280, 960};
  const WindowFrame frame{20, 1, 5, 1};  // a title bar and a thin border
  struct Case {
    const char* name;
    WindowSize wanted;
    std::optional<WindowPosition> position;
    WindowArea usable;
    WindowArea area;
  };
  const std::vector<Case> cases{
      {"fits: centred", {960, 720}, std::nullopt, screen, {160, 127, 960, 720}},
      {"fits: where asked", {960, 720}, WindowPosition{100, 50}, screen, {100, 50, 960, 720}},
      // --scale 5 on a 1280x960 screen: shrunk at its shape, title bar on it.
      {"too large", {1600, 1200}, std::nullopt, screen, {17, 20, 1246, 935}},
      {"too wide: never below 240 high", {3000, 500}, std::nullopt, screen, {1, 367, 1278, 240}},
      {"off the screen: moved back on", {640, 480}, WindowPosition{5000, -300}, screen, {639, 20, 640, 480}},
      {"partly off to the left", {640, 480}, WindowPosition{-100, 100}, screen, {1, 100, 640, 480}},
      {"a panel at the top and a second display to the right",
       {960, 720},
       WindowPosition{1500, 10},
       WindowArea{1280, 30, 1024, 738},
       {1353, 50, 950, 713}},
      {"never below 320x240", {400, 300}, std::nullopt, WindowArea{0, 0, 300, 200}, {1, 20, 320, 240}},
  };
  for (const Case& c : cases) EXPECT_EQ(fitWindow(c.wanted, c.position, c.usable, frame), c.area) << c.name;
}

TEST(WindowFit, WithoutAFrameTheWindowMayFillTheArea) {
  EXPECT_EQ(fitWindow({1600, 1200}, std::nullopt, {0, 0, 1280, 1024}, {}), (WindowArea{0, 32, 1280, 960}));
}

}  // namespace
}  // namespace varlok
