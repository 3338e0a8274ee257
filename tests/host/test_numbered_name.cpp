// Names of the files the window saves: the lowest free number, counted for
// each ending on its own.
#include <gtest/gtest.h>

#include <fstream>

#include "host/files/numbered_name.hpp"
#include "support/temp_dir.hpp"

namespace varlok {
namespace {

TEST(NumberedName, TheLowestFreeNumberOfItsEnding) {
  const test::TempDir folder;
  EXPECT_EQ(nextNumberedName(folder.path(), ".png"), folder.path() / "varlok-0001.png");
  std::ofstream(folder.file("varlok-0001.png")) << "x";
  std::ofstream(folder.file("varlok-0003.png")) << "x";
  std::ofstream(folder.file("varlok-2.png")) << "x";
  EXPECT_EQ(nextNumberedName(folder.path(), ".png"), folder.path() / "varlok-0002.png");
  EXPECT_EQ(nextNumberedName(folder.path(), ".mp4"), folder.path() / "varlok-0001.mp4");
}

}  // namespace
}  // namespace varlok
