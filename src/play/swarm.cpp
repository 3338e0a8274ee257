#include "play/swarm.hpp"

#include <cstdint>
#include <cstdlib>

#include "picture/playfield.hpp"
#include "picture/status_line.hpp"
#include "play/bombs.hpp"
#include "play/shot.hpp"
#include "state/numbers.hpp"

namespace varlok {

void startBat(Machine& m, GameState& s, int k) {
  s.batX[k] = 50;
  s.batY[k] = 30;
  const float count = s.batCount;
  s.batDX[k] = roundToInt16(m, m.nextRandom(s.random) * count + 5.0f);
  s.batDY[k] = roundToInt16(m, m.nextRandom(s.random) * count * 0.5f + 2.0f);
}

void addWave(Machine& m, GameState& s) {
  s.waveTimer = 40;
  // The count goes on over the whole run; the adapter takes 0-255, and the
  // count modulo 256 selects the same palette. After 32767 it goes back to 0
  // instead of overflowing: 32768 modulo 256 is 0 too, so the palettes keep
  // taking turns.
  s.paletteNo = s.paletteNo == INT16_MAX ? std::int16_t{0} : add16(m, s.paletteNo, 1);
  m.setPalette(0, s.paletteNo % 256);
  s.batCount = add16(m, s.batCount, 1);
  const int k = s.batCount;
  startBat(m, s, k);
  m.putImage(50, 30, waitingBatImage(s));
}

namespace {

void moveBat(Machine& m, GameState& s, int k) {
  m.putImage(s.batX[k], s.batY[k], waitingBatImage(s));
  s.batX[k] = add16(m, s.batX[k], s.batDX[k]);
  s.batY[k] = add16(m, s.batY[k], s.batDY[k]);
  // The bounces look only at the position: the bat is drawn where it got to
  // and turns back with its next turn.
  if (s.batX[k] > 280 || s.batX[k] <= 10 + std::abs(s.batDX[k])) s.batDX[k] = static_cast<std::int16_t>(-s.batDX[k]);
  if (s.batY[k] > 150 || s.batY[k] <= 25 + std::abs(s.batDY[k])) s.batDY[k] = static_cast<std::int16_t>(-s.batDY[k]);
  m.putImage(s.batX[k], s.batY[k], servedBatImage(s));
}

void hitBat(Machine& m, GameState& s, int k) {
  m.playTune(s.tuneBatHit);
  removeShot(m, s);
  s.score = s.score + static_cast<float>(10 * s.batY[k]);
  statusLine::printScore(m, s);
  m.putImage(s.batX[k], s.batY[k], servedBatImage(s));
  startBat(m, s, k);
  m.putImage(50, 30, servedBatImage(s));
}

}  // namespace

TickResult batStep(Machine& m, GameState& s) {
  s.batTurn = add16(m, s.batTurn, 1);
  if (s.batTurn > s.batCount) {
    s.batTurn = 1;
    s.wingPhase = s.wingPhase == 1 ? 0 : 1;
  }
  const int k = s.batTurn;
  moveBat(m, s, k);
  if (bombStep(m, s, k) == TickResult::lastGunLost) return TickResult::lastGunLost;
  if (!shotHits(s, s.batX[k], s.batY[k])) return TickResult::nextTick;
  hitBat(m, s, k);
  return TickResult::toPlayerPhase;
}

}  // namespace varlok
