#include "picture/sprites.hpp"

namespace varlok {
namespace {

void captureAndErase(Machine& m, int x1, int y1, int x2, int y2, SpriteImage& image) {
  m.captureImage(x1, y1, x2, y2, image);
  m.putImage(x1, y1, image);
}

}  // namespace

void buildSprites(Machine& m, GameState& s) {
  m.clearScreen();
  // This line stays until the playfield is drawn.
  m.drawLine(1, 199, 319, 199, 3);

  // Cannon: a 6x6 block with a barrel on its fourth column.
  m.fillBox(100, 100, 105, 95, 3);
  m.fillBox(103, 95, 103, 92, 3);
  captureAndErase(m, 100, 92, 105, 100, s.imgCannon);

  // Lowered wings, body at the top.
  m.drawLine(101, 100, 104, 99, 2);
  m.drawLine(106, 102, 2);
  m.drawLine(101, 100, 2);
  m.drawLine(96, 102, 98, 99, 2);
  m.drawLine(101, 100, 2);
  m.drawLine(96, 102, 2);
  captureAndErase(m, 96, 99, 106, 102, s.imgBatB);

  // Raised wings, body at the bottom.
  m.drawLine(100, 100, 103, 99, 2);
  m.drawLine(105, 102, 2);
  m.drawLine(100, 100, 2);
  m.drawLine(105, 102, 107, 99, 2);
  m.drawLine(110, 100, 2);
  m.drawLine(105, 102, 2);
  captureAndErase(m, 100, 99, 110, 102, s.imgBatA);

  m.fillBox(100, 100, 101, 105, 3);
  captureAndErase(m, 100, 100, 101, 105, s.imgShot);

  m.fillBox(100, 100, 101, 103, 2);
  captureAndErase(m, 100, 100, 101, 103, s.imgBomb);

  // Raider: a filled disc with two eyes.
  m.drawCircle(40, 40, 4, 1);
  m.floodFill(40, 40, 1, 1);
  m.setPixel(38, 39, 0);
  m.setPixel(42, 39, 0);
  captureAndErase(m, 36, 36, 44, 44, s.imgRaider);

  // Diver: a dome with two windows on four legs.
  m.drawCircle(40, 40, 4, 3, 0.0f, 3.14f);
  m.drawLine(36, 40, 44, 40, 3);
  m.floodFill(40, 38, 3, 3);
  m.drawLine(36, 40, 36, 44, 3);
  m.drawLine(38, 40, 38, 44, 1);
  m.drawLine(42, 40, 42, 44, 1);
  m.drawLine(44, 40, 44, 44, 3);
  m.setPixel(38, 39, 0);
  m.setPixel(42, 39, 0);
  captureAndErase(m, 36, 36, 44, 44, s.imgDiver);
}

}  // namespace varlok
