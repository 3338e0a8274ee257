#include "play/cannon_loss.hpp"

#include "picture/status_line.hpp"
#include "state/numbers.hpp"

namespace varlok {
namespace {

void clearSky(Machine& m, GameState& s) {
  if (s.diverActive == 1) {
    s.diverActive = 0;
    m.putImage(s.diverX, s.diverY, s.imgDiver);
  }
  if (s.raiderActive == 1) {
    s.raiderActive = 0;
    m.putImage(s.raiderX, s.raiderY, s.imgRaider);
  }
  for (int k = 1; k <= s.batCount; ++k) {
    if (s.bombActive[k] == 1) {
      m.putImage(s.bombX[k], s.bombY[k], s.imgBomb);
      s.bombActive[k] = 0;
    }
  }
}

// The bomb image of the bat served last, toggled whatever that bomb's state:
// after a bomb hit this hides the hitting bomb during the animation; after an
// intruder hit it shows a stray bomb there instead. Kept on purpose.
void toggleServedBatsBomb(Machine& m, const GameState& s) {
  m.putImage(s.bombX[s.batTurn], s.bombY[s.batTurn], s.imgBomb);
}

// The cannon shown at each position to a tone that follows its x.
void slideStep(Machine& m, const GameState& s) {
  m.putImage(s.cannonX, s.cannonY, s.imgCannon);
  m.playTone(10 * s.cannonX + 100, 0.5f);
  m.putImage(s.cannonX, s.cannonY, s.imgCannon);
}

void playDestruction(Machine& m, GameState& s) {
  m.playTune("MF");  // the animation is paced by its own tones
  for (; s.cannonX >= 1; s.cannonX = add16(m, s.cannonX, -5)) slideStep(m, s);
  for (int siren = 0; siren < 3; ++siren) {
    for (int k = 1; k <= 91; k += 10) m.playTone(50 * k + 40, 0.5f);
  }
  for (s.cannonX = 1; s.cannonX <= 150; s.cannonX = add16(m, s.cannonX, 5)) slideStep(m, s);
  m.playTune("MB");
}

}  // namespace

void noiseBurst(Machine& m, GameState& s) {
  for (int tone = 0; tone < 100; ++tone) {
    m.playTone(roundHalfUpToInt16(m, m.nextRandom(s.random) * 100.0f + 40.0f), 0.1f);
  }
}

TickResult loseCannon(Machine& m, GameState& s) {
  clearSky(m, s);
  toggleServedBatsBomb(m, s);
  s.guns = add16(m, s.guns, -1);

  if (s.guns == 0) {
    if (s.shotActive == 1.0f) m.putImage(s.shotX, s.shotY, s.imgShot);
    m.putImage(s.cannonX, s.cannonY, s.imgCannon);
    // After a bomb hit the hitting bomb stays where the cannon stood.
    toggleServedBatsBomb(m, s);
    return TickResult::lastGunLost;
  }

  m.putImage(s.cannonX, s.cannonY, s.imgCannon);
  if (s.shotActive == 1.0f) {
    s.shotActive = 0.0f;
    m.putImage(s.shotX, s.shotY, s.imgShot);
  }
  playDestruction(m, s);

  // The new cannon stands at 151, one right of a new game's 150.
  m.putImage(s.cannonX, s.cannonY, s.imgCannon);
  statusLine::printGuns(m, s);
  toggleServedBatsBomb(m, s);
  s.lastKey.assign(1, '.');
  s.cannonDX = 0;
  return TickResult::nextTick;
}

}  // namespace varlok
