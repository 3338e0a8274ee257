// The seven sprite images, pixel for pixel, as the drawing steps make them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/rig.hpp"

namespace varlok {
namespace {

// One string a row; '.' is colour 0, digits are colour numbers.
std::vector<std::string> rowsOf(const SpriteImage& image) {
  std::vector<std::string> rows;
  for (int y = 0; y < image.height; ++y) {
    std::string row;
    for (int x = 0; x < image.width; ++x)
      row.push_back(image.at(x, y) == 0 ? '.' : static_cast<char>('0' + image.at(x, y)));
    rows.push_back(row);
  }
  return rows;
}

// One image's expected look. `image` is a pointer to a member of GameState, so a single loop can
// reach each image in the rig's state.
struct Expected {
  const char* name;
  const SpriteImage GameState::*image;
  std::vector<std::string> rows;
  int packedSize;  // bytes, within the capacity the game gives the image
};

TEST(Sprites, EveryImageIsItsTable) {
  test::Rig rig;
  const std::vector<Expected> table{
      {"cannon",
       &GameState::imgCannon,
       {"...3..", "...3..", "...3..", "333333", "333333", "333333", "333333", "333333", "333333"},
       22},
      {"shot", &GameState::imgShot, {"33", "33", "33", "33", "33", "33"}, 10},
      {"bomb", &GameState::imgBomb, {"22", "22", "22", "22"}, 8},
      {"raised wings", &GameState::imgBatA, {"..22...22..", "22..2.2..22", "..222.222..", "....222...."}, 16},
      {"lowered wings", &GameState::imgBatB, {"..22...22..", ".2..222..2.", ".222...222.", "22.......22"}, 16},
      {"raider",
       &GameState::imgRaider,
       {".........", "...111...", ".1111111.", "11.111.11", "111111111", "111111111", ".1111111.", "...111...",
        "........."},
       31},
      {"diver",
       &GameState::imgDiver,
       {".........", "...333...", ".3333333.", "33.333.33", "331333133", "3.1...1.3", "3.1...1.3", "3.1...1.3",
        "3.1...1.3"},
       31},
  };
  for (const Expected& e : table) {
    EXPECT_EQ(rowsOf(rig.state.*e.image), e.rows) << e.name;
    // The parentheses are needed because a call binds tighter than `.*`. The sizes fit four bytes
    // plus whole bytes for each row at two bits a pixel: the cannon, 6 by 9, takes 2 bytes a row,
    // so 4 + 9 * 2 = 22.
    EXPECT_EQ((rig.state.*e.image).packedSize(), e.packedSize) << e.name;
  }
}

// The rig is looked at before any game starts, so what is lit here is what making the sprites left
// behind.
TEST(Sprites, OnlyTheBottomLineStaysAndThePenIsBlack) {
  test::Rig rig;
  int lit = 0;
  for (int y = 0; y < Screen::height; ++y) {
    for (int x = 0; x < Screen::width; ++x) {
      if (rig.screen().pixel(x, y) == 0) continue;
      ++lit;
      EXPECT_EQ(y, 199) << "x " << x;
      EXPECT_EQ(rig.screen().pixel(x, y), 3);
    }
  }
  // One less than the screen's 320 columns: a single pixel of row 199 stays black.
  EXPECT_EQ(lit, 319);
  EXPECT_EQ(rig.screen().penColour(), 0);
}

}  // namespace
}  // namespace varlok
