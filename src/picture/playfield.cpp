#include "picture/playfield.hpp"

#include <cmath>

#include "picture/status_line.hpp"
#include "state/new_game.hpp"
#include "state/numbers.hpp"

namespace varlok {
namespace {

void drawStars(Machine& m, GameState& s) {
  for (int star = 0; star < 40; ++star) {
    const float r1 = m.nextRandom(s.random);
    const float r2 = m.nextRandom(s.random);
    const float r3 = m.nextRandom(s.random);
    // A colour of 4 leaves the pen as it was: such a star takes the colour of
    // the drawing before it. Kept on purpose.
    const std::int16_t colour = roundToInt16(m, 3.0f * r1 + 1.0f);
    const std::int16_t y = roundToInt16(m, 180.0f * r2 + 10.0f);
    const std::int16_t x = roundToInt16(m, 300.0f * r3 + 1.0f);
    m.setPixel(x, y, colour);
  }
}

// The ridge's spikes grow towards the sides: their depth goes with the square
// of the distance from the middle of the screen.
void drawRidge(Machine& m, GameState& s) {
  for (int i = 10; i <= 93; ++i) {
    const float r4 = m.nextRandom(s.random);
    const float r5 = m.nextRandom(s.random);
    const float p = 3.3f * static_cast<float>(i);
    const float spread = std::fabs(160.0f - p) / 12.0f;
    const std::int16_t y = roundToInt16(m, 6.0f * r4 + r5 * (spread * spread) + 12.0f);
    const std::int16_t x = roundToInt16(m, 320.0f - p);
    m.drawLine(x, y, 1);
  }
}

}  // namespace

void drawPlayfield(Machine& m, GameState& s) {
  s.batCount = 3;
  s.guns = add16(m, s.guns, -1);
  s.waveTimer = 1;
  m.clearScreen();
  s.batTurn = 0;
  s.tickCount = 0;

  drawStars(m, s);

  // The frame's colour is the wave timer's value, 1 here.
  m.drawLine(1, 190, 1, 10, s.waveTimer);
  m.drawLine(319, 10, s.waveTimer);
  m.drawLine(319, 190, s.waveTimer);
  m.drawLine(290, 40, s.waveTimer);
  drawRidge(m, s);
  m.drawLine(1, 190, 1);
  m.floodFill(10, 11, 1, 1);
  m.drawLine(1, 190, 319, 190, 1);  // the ground

  statusLine::print(m, s);

  for (int k = 1; k <= s.batCount; ++k) {
    const float r6 = m.nextRandom(s.random);
    const float r7 = m.nextRandom(s.random);
    s.batX[k] = roundToInt16(m, 200.0f * r6 + 50.0f);
    s.batY[k] = roundToInt16(m, 30.0f * r7 + 30.0f);
    s.batDX[k] = 3;
    s.batDY[k] = 2;
    m.putImage(s.batX[k], s.batY[k], waitingBatImage(s));
  }
  m.putImage(s.cannonX, s.cannonY, s.imgCannon);

  // Ending this line would scroll the screen.
  m.locate(25, 4);
  m.printText(noticeLine, false);

  s.lastKey.assign(1, '.');  // the latched command: move right
}

void startNewGame(Machine& m, GameState& s) {
  setNewGameValues(s);
  drawPlayfield(m, s);
}

}  // namespace varlok
