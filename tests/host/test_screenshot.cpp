// F12's screenshots: the next free name of the folder, 1600x1200, a failure
// told in one line; and paths as the player reads them.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <vector>

#include "host/files/screen_dump.hpp"
#include "host/files/screenshot.hpp"
#include "support/temp_dir.hpp"

namespace varlok {
namespace {

// Saves pictures into a temporary folder and reads the file back, so the size checked is the one
// stored in the PNG. bigEndian joins four bytes, highest first, as PNG stores numbers: 0, 0, 6, 64
// give 6 * 256 + 64 = 1600. It checks no bounds; the caller makes sure that at + 3 is inside. A
// Screenshot is judged by both its fields, the saved path and the failure text, one of them being
// empty.
std::uint32_t bigEndian(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 | std::uint32_t{bytes[at + 2]} << 8 |
         bytes[at + 3];
}

TEST(Screenshot, SavedAt1600x1200AsTheNextFreeName) {
  if (!writesPng()) GTEST_SKIP() << "this build writes no .png files";
  const test::TempDir dir;
  const auto picture = std::make_unique<Picture>();
  // The folder is made when missing.
  const Screenshot shot = saveScreenshot(*picture, dir.path() / "pictures");
  EXPECT_EQ(shot.failure, "");
  EXPECT_EQ(shot.saved, dir.path() / "pictures" / "varlok-0001.png");
  const Screenshot next = saveScreenshot(*picture, dir.path() / "pictures");
  ASSERT_EQ(next.saved, dir.path() / "pictures" / "varlok-0002.png");
  const auto png = test::readBytes(next.saved);
  // The signature takes 8 bytes, the IHDR chunk's length and type 8 more; width follows at 16 and
  // height at 20, ending at 24.
  ASSERT_GE(png.size(), 24u);
  EXPECT_EQ(bigEndian(png, 16), 1600u);
  EXPECT_EQ(bigEndian(png, 20), 1200u);
}

TEST(Screenshot, AFolderThatCannotBeMadeIsOneLine) {
  const test::TempDir dir;
  // A plain file in the folder's place fails for root too, which missing permissions would not.
  std::ofstream(dir.file("file")) << "not a folder";
  const Screenshot shot = saveScreenshot(Picture{}, dir.path() / "file" / "pictures");
  EXPECT_TRUE(shot.saved.empty());
  EXPECT_EQ(shot.failure, "cannot make the folder " + dir.file("file/pictures") + ": Not a directory");
}

TEST(Screenshot, PathsAsThePlayerReadsThem) {
  struct Case {
    const char* path;
    const char* home;
    const char* shown;
  };
  // The home folder must match up to a separator: /home/pat begins with /home/p but stays whole.
  const std::vector<Case> cases{
      {"./varlok-0001.png", "/home/p", "varlok-0001.png"},
      {"varlok-0001.png", "/home/p", "varlok-0001.png"},
      {"/home/p/Pictures/varlok-0001.png", "/home/p", "~/Pictures/varlok-0001.png"},
      {"/home/p/Pictures/varlok-0001.png", "/home/p/", "~/Pictures/varlok-0001.png"},
      {"/home/pat/varlok-0001.png", "/home/p", "/home/pat/varlok-0001.png"},
      {"/home/p/Pictures/varlok-0001.png", nullptr, "/home/p/Pictures/varlok-0001.png"},
      {"/srv/shots/varlok-0001.png", "/home/p", "/srv/shots/varlok-0001.png"},
  };
  for (const Case& c : cases) EXPECT_EQ(shownPath(c.path, c.home), c.shown) << c.path;
}

}  // namespace
}  // namespace varlok
