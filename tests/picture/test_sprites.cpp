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

struct Expected {
  const char* name;
  const SpriteImage GameState::*image;
  std::vector<std::string> rows;
};

TEST(Sprites, EveryImageIsItsTable) {
  test::Rig rig;
  const std::vector<Expected> table{
      {"cannon",
       &GameState::imgCannon,
       {"...3..", "...3..", "...3..", "333333", "333333", "333333", "333333", "333333", "333333"}},
      {"shot", &GameState::imgShot, {"33", "33", "33", "33", "33", "33"}},
      {"bomb", &GameState::imgBomb, {"22", "22", "22", "22"}},
      {"raised wings", &GameState::imgBatA, {"..22...22..", "22..2.2..22", "..222.222..", "....222...."}},
      {"lowered wings", &GameState::imgBatB, {"..22...22..", ".2..222..2.", ".222...222.", "22.......22"}},
      {"raider",
       &GameState::imgRaider,
       {".........", "...111...", ".1111111.", "11.111.11", "111111111", "111111111", ".1111111.", "...111...",
        "........."}},
      {"diver",
       &GameState::imgDiver,
       {".........", "...333...", ".3333333.", "33.333.33", "331333133", "3.1...1.3", "3.1...1.3", "3.1...1.3",
        "3.1...1.3"}},
  };
  for (const Expected& e : table) EXPECT_EQ(rowsOf(rig.state.*e.image), e.rows) << e.name;
}

TEST(Sprites, PackedSizesFitTheirCapacities) {
  test::Rig rig;
  const GameState& s = rig.state;
  EXPECT_EQ(s.imgCannon.packedSize(), 22);
  EXPECT_EQ(s.imgBatA.packedSize(), 16);
  EXPECT_EQ(s.imgBatB.packedSize(), 16);
  EXPECT_EQ(s.imgShot.packedSize(), 10);
  EXPECT_EQ(s.imgBomb.packedSize(), 8);
  EXPECT_EQ(s.imgRaider.packedSize(), 31);
  EXPECT_EQ(s.imgDiver.packedSize(), 31);
}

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
  EXPECT_EQ(lit, 319);
  EXPECT_EQ(rig.screen().penColour(), 0);
}

}  // namespace
}  // namespace varlok
