/*
 * Checks capturing a rectangle of the screen into an image and putting it back by exclusive-or, on
 * a screen filled with random colours 0 to 3 so that a misplaced pixel is likely to show. The
 * tests compare single pixels, or the whole rendered screen before and after; putting the same
 * image twice must restore it. A rectangle that leaves the screen, or a capture too big for its
 * image, is refused.
 */
#include <gtest/gtest.h>

#include <random>
#include <utility>

#include "platform/screen.hpp"
#include "support/failures.hpp"

namespace varlok {
namespace {

// The capacity is in bytes and has to be set before a capture, which fails when the packed size is
// above it.
SpriteImage emptyImage(int capacity) {
  SpriteImage image;
  image.capacity = capacity;
  return image;
}

using test::expectIllegal;

class Images : public ::testing::Test {
 protected:
  void SetUp() override {
    test::expectDone(screen.setGraphicsMode(0));
    // The fixed seed gives the same picture in each run.
    std::mt19937 random(7);
    for (int y = 0; y < Screen::height; ++y) {
      for (int x = 0; x < Screen::width; ++x) test::expectDone(screen.setPixel(x, y, static_cast<int>(random() % 4)));
    }
  }
  std::array<std::uint8_t, Screen::width * Screen::height> shown() const {
    std::array<std::uint8_t, Screen::width * Screen::height> out{};
    screen.render(out, true);
    return out;
  }
  Screen screen;
};

TEST_F(Images, CaptureRecordsTheRectangleBetweenCornersInAnyOrder) {
  SpriteImage forward = emptyImage(204);
  SpriteImage backward = emptyImage(204);
  test::expectDone(screen.captureImage(100, 99, 110, 102, forward));
  test::expectDone(screen.captureImage(110, 102, 100, 99, backward));
  EXPECT_EQ(forward, backward);
  EXPECT_EQ(forward.width, 11);
  EXPECT_EQ(forward.height, 4);
  EXPECT_EQ(forward.packedSize(), 16);  // 4 + 3 bytes a row x 4 rows
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 11; ++x) EXPECT_EQ(forward.at(x, y), screen.pixel(100 + x, 99 + y));
  }
}

TEST_F(Images, PutIsExclusiveOrAndTwiceLeavesTheScreenAsItWas) {
  SpriteImage image = emptyImage(42);
  test::expectDone(screen.captureImage(3, 4, 11, 12, image));
  const auto before = shown();

  test::expectDone(screen.putImage(200, 150, image));
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 9; ++x) {
      // The rendered screen is one row of 320 pixels after another, so pixel (200, 150) is at 150
      // x 320 + 200 = 48200.
      ASSERT_EQ(screen.pixel(200 + x, 150 + y), before[(150 + y) * 320 + 200 + x] ^ image.at(x, y));
    }
  }
  test::expectDone(screen.putImage(200, 150, image));
  EXPECT_EQ(shown(), before);

  test::expectDone(screen.putImage(311, 191, image));  // flush with the bottom-right corner
  test::expectDone(screen.putImage(311, 191, image));
  EXPECT_EQ(shown(), before);
}

// Puts go a word at a time: every width from a single pixel past two words,
// at the left edge, at an odd column and flush with the bottom-right corner,
// must change exactly the pixels a pixel-by-pixel exclusive-or changes.
TEST_F(Images, PutChangesExactlyThePixelsOfItsRectangleAtEveryWidth) {
  std::mt19937 random(11);
  for (int w = 1; w <= 19; ++w) {
    for (const int h : {1, 4}) {
      SpriteImage image = emptyImage(1000);
      // Filled in by hand, row after row, instead of captured, so that the test chooses the pixels
      // itself.
      image.width = w;
      image.height = h;
      image.pixels.resize(static_cast<std::size_t>(w * h));
      // 1 to 3 and never 0, since exclusive-or with 0 changes nothing and would hide a pixel that
      // the put skips.
      for (auto& pixel : image.pixels) pixel = static_cast<std::uint8_t>(1 + random() % 3);
      for (const auto& [x, y] :
           {std::pair{0, 0}, std::pair{37, 101}, std::pair{Screen::width - w, Screen::height - h}}) {
        // Taken afresh for each put, since the earlier ones stay on the screen.
        auto expected = shown();
        for (int row = 0; row < h; ++row) {
          for (int column = 0; column < w; ++column) {
            expected[static_cast<std::size_t>((y + row) * Screen::width + x + column)] ^= image.at(column, row);
          }
        }
        test::expectDone(screen.putImage(x, y, image));
        ASSERT_EQ(shown(), expected) << "width " << w << ", height " << h << " at " << x << "," << y;
      }
    }
  }
}

TEST_F(Images, PutBeyondTheScreenFailsAndChangesNothing) {
  SpriteImage bat = emptyImage(204);
  test::expectDone(screen.captureImage(0, 0, 10, 3, bat));
  const auto before = shown();
  expectIllegal(screen.putImage(310, 0, bat));  // would reach x 320
  expectIllegal(screen.putImage(0, 197, bat));  // would reach y 200
  expectIllegal(screen.putImage(-1, 0, bat));
  expectIllegal(screen.putImage(0, -1, bat));
  EXPECT_EQ(shown(), before);
}

TEST_F(Images, CaptureBeyondTheScreenOrTheCapacityFails) {
  SpriteImage bat = emptyImage(15);  // the 11x4 bat packs into 16 bytes
  expectIllegal(screen.captureImage(100, 99, 110, 102, bat));
  // The refused capture has not set the image's size.
  EXPECT_EQ(bat.width, 0);

  SpriteImage roomy = emptyImage(1000);
  // Columns end at 319 and rows at 199, so each of these rectangles goes one pixel too far: to x
  // 320, y -1 and y 200.
  expectIllegal(screen.captureImage(315, 0, 320, 5, roomy));
  expectIllegal(screen.captureImage(0, -1, 5, 5, roomy));
  expectIllegal(screen.captureImage(0, 195, 5, 200, roomy));
}

}  // namespace
}  // namespace varlok
