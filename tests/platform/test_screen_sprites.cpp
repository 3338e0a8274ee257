// The sprite shapes of the game, drawn with the screen's own primitives in
// the game's order, must come out pixel for pixel as the game's pictures:
// this pins lines, boxes, circles, arcs, flood fill, capture and put at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/screen.hpp"

namespace varlok {
namespace {

// One string a row, from the top, with '.' for colour 0 and the digit for the others, so that a
// mismatch prints as a picture.
std::vector<std::string> picture(const SpriteImage& image) {
  std::vector<std::string> rows;
  for (int y = 0; y < image.height; ++y) {
    std::string row;
    for (int x = 0; x < image.width; ++x)
      row += image.at(x, y) == 0 ? '.' : static_cast<char>('0' + image.at(x, y));
    rows.push_back(row);
  }
  return rows;
}

SpriteImage emptyImage(int capacity) {
  SpriteImage image;
  image.capacity = capacity;
  return image;
}

// The capacities the game declares for its images.
struct Sprites {
  // Capacities are in bytes and lie above what the shapes need: the cannon packs into 22 of its
  // 102. A capture that did not fit would fail and leave its image without the picture.
  SpriteImage cannon = emptyImage(102);
  SpriteImage batB = emptyImage(204);
  SpriteImage batA = emptyImage(204);
  SpriteImage shot = emptyImage(42);
  SpriteImage bomb = emptyImage(102);
  SpriteImage raider = emptyImage(42);
  SpriteImage diver = emptyImage(42);
};

// Each shape is drawn, captured, and erased again by putting it once more.
void buildSprites(Screen& screen, Sprites& sprites) {
  screen.clear();
  screen.drawLine(1, 199, 319, 199, 3);

  // Box corners can be given from the bottom up: the body covers rows 95 to 100, and the barrel is
  // column 103, rows 92 to 95. Together they span the captured rectangle of 6 x 9 pixels.
  screen.fillBox(100, 100, 105, 95, 3);
  screen.fillBox(103, 95, 103, 92, 3);
  screen.captureImage(100, 92, 105, 100, sprites.cannon);
  // The put is an exclusive-or, so the image over itself gives 0 everywhere. It clears the place
  // for the next shape only because the capture covers the whole of this one.
  screen.putImage(100, 92, sprites.cannon);

  // Each drawLineTo starts where the line before it ended, so the order matters: (101, 100) to
  // (104, 99) to (106, 102) and back closes one wing, and the next three lines close the other.
  screen.drawLine(101, 100, 104, 99, 2);
  screen.drawLineTo(106, 102, 2);
  screen.drawLineTo(101, 100, 2);
  screen.drawLine(96, 102, 98, 99, 2);
  screen.drawLineTo(101, 100, 2);
  screen.drawLineTo(96, 102, 2);
  screen.captureImage(96, 99, 106, 102, sprites.batB);
  screen.putImage(96, 99, sprites.batB);

  // This bat stands four columns further right than the one before, yet its rectangle is again 11
  // x 4 pixels.
  screen.drawLine(100, 100, 103, 99, 2);
  screen.drawLineTo(105, 102, 2);
  screen.drawLineTo(100, 100, 2);
  screen.drawLine(105, 102, 107, 99, 2);
  screen.drawLineTo(110, 100, 2);
  screen.drawLineTo(105, 102, 2);
  screen.captureImage(100, 99, 110, 102, sprites.batA);
  screen.putImage(100, 99, sprites.batA);

  screen.fillBox(100, 100, 101, 105, 3);
  screen.captureImage(100, 100, 101, 105, sprites.shot);
  screen.putImage(100, 100, sprites.shot);

  screen.fillBox(100, 100, 101, 103, 2);
  screen.captureImage(100, 100, 101, 103, sprites.bomb);
  screen.putImage(100, 100, sprites.bomb);

  screen.drawCircle(40, 40, 4, 1);
  // The fill starts in the middle and stops at the outline of colour 1, so the circle has to be
  // drawn first. The two eyes are cut out afterwards, or the fill would paint over them.
  screen.floodFill(40, 40, 1, 1);
  screen.setPixel(38, 39, 0);
  screen.setPixel(42, 39, 0);
  screen.captureImage(36, 36, 44, 44, sprites.raider);
  screen.putImage(36, 36, sprites.raider);

  // From 0 to about pi the arc is only the upper half, open below. The line along row 40 closes
  // it, so that the fill from (40, 38) cannot run out over the screen.
  screen.drawArc(40, 40, 4, 3, 0.0f, 3.14f);
  screen.drawLine(36, 40, 44, 40, 3);
  screen.floodFill(40, 38, 3, 3);
  // Four legs run from row 40 down to row 44. The inner two, in colour 1, overwrite the base line
  // at columns 38 and 42, which gives the row 331333133 in the picture.
  screen.drawLine(36, 40, 36, 44, 3);
  screen.drawLine(38, 40, 38, 44, 1);
  screen.drawLine(42, 40, 42, 44, 1);
  screen.drawLine(44, 40, 44, 44, 3);
  screen.setPixel(38, 39, 0);
  screen.setPixel(42, 39, 0);
  screen.captureImage(36, 36, 44, 44, sprites.diver);
  screen.putImage(36, 36, sprites.diver);
}

class SpriteBuilding : public ::testing::Test {
 protected:
  void SetUp() override {
    screen.setGraphicsMode(0);
    buildSprites(screen, sprites);
  }
  Screen screen;
  Sprites sprites;
};

TEST_F(SpriteBuilding, CannonShotAndBomb) {
  EXPECT_EQ(picture(sprites.cannon),
            (std::vector<std::string>{"...3..", "...3..", "...3..", "333333", "333333", "333333", "333333",
                                      "333333", "333333"}));
  // Both corners belong to a box: columns 100 to 101 and rows 100 to 105 make the shot 2 x 6
  // pixels, and the bomb's rows 100 to 103 make it 2 x 4.
  EXPECT_EQ(picture(sprites.shot), std::vector<std::string>(6, "33"));
  EXPECT_EQ(picture(sprites.bomb), std::vector<std::string>(4, "22"));
}

TEST_F(SpriteBuilding, BatsFromLines) {
  EXPECT_EQ(picture(sprites.batA), (std::vector<std::string>{
                                       "..22...22..",
                                       "22..2.2..22",
                                       "..222.222..",
                                       "....222....",
                                   }));
  EXPECT_EQ(picture(sprites.batB), (std::vector<std::string>{
                                       "..22...22..",
                                       ".2..222..2.",
                                       ".222...222.",
                                       "22.......22",
                                   }));
}

TEST_F(SpriteBuilding, IntrudersFromCircleArcAndFill) {
  // The circle of radius 4 comes out 9 pixels wide but only 7 high, so the top and bottom rows of
  // the capture stay empty.
  EXPECT_EQ(picture(sprites.raider), (std::vector<std::string>{
                                         ".........",
                                         "...111...",
                                         ".1111111.",
                                         "11.111.11",
                                         "111111111",
                                         "111111111",
                                         ".1111111.",
                                         "...111...",
                                         ".........",
                                     }));
  EXPECT_EQ(picture(sprites.diver), (std::vector<std::string>{
                                        ".........",
                                        "...333...",
                                        ".3333333.",
                                        "33.333.33",
                                        "331333133",
                                        "3.1...1.3",
                                        "3.1...1.3",
                                        "3.1...1.3",
                                        "3.1...1.3",
                                    }));
}

TEST_F(SpriteBuilding, PackedSizesAndCleanScreenAfterwards) {
  // Four bytes, then each row at 2 bits a pixel, rounded up to whole bytes. The cannon's 6 pixels
  // take 2 bytes, and 2 x 9 rows + 4 = 22; the raider's 9 pixels take 3 bytes, and 3 x 9 + 4 = 31.
  EXPECT_EQ(sprites.cannon.packedSize(), 22);
  EXPECT_EQ(sprites.batA.packedSize(), 16);
  EXPECT_EQ(sprites.shot.packedSize(), 10);
  EXPECT_EQ(sprites.bomb.packedSize(), 8);
  EXPECT_EQ(sprites.raider.packedSize(), 31);

  int lit = 0;
  for (int y = 0; y < Screen::height; ++y) {
    for (int x = 0; x < Screen::width; ++x) {
      if (screen.pixel(x, y) == 0) continue;
      ++lit;
      EXPECT_EQ(y, 199) << "stray pixel at " << x << "," << y;
      EXPECT_EQ(screen.pixel(x, y), 3);
    }
  }
  // The ground line runs from x 1 to 319, so column 0 stays dark and 319 pixels are lit.
  EXPECT_EQ(lit, 319);
  // 0 is the colour of the last drawing call that names one, the diver's second eye; the capture
  // and the put after it take no colour.
  EXPECT_EQ(screen.penColour(), 0);
}

}  // namespace
}  // namespace varlok
