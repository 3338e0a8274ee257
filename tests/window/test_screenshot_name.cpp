// Screenshot names: the lowest free number.
#include <gtest/gtest.h>

#include <fstream>

#include "host/sdl/screenshot_name.hpp"
#include "support/temp_dir.hpp"

namespace varlok {
namespace {

TEST(ScreenshotName, TheLowestFreeNumber) {
  const test::TempDir folder;
  EXPECT_EQ(nextScreenshotName(folder.path()), folder.path() / "varlok-0001.png");
  std::ofstream(folder.file("varlok-0001.png")) << "x";
  std::ofstream(folder.file("varlok-0003.png")) << "x";
  std::ofstream(folder.file("varlok-2.png")) << "x";
  // The gap at 2 must be found although 3 is taken, so counting files or going one past the
  // highest fails here. Without zero padding, varlok-2.png does not occupy the number 2.
  EXPECT_EQ(nextScreenshotName(folder.path()), folder.path() / "varlok-0002.png");
}

}  // namespace
}  // namespace varlok
