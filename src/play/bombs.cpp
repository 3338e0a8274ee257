#include "play/bombs.hpp"

#include "play/cannon_loss.hpp"
#include "state/numbers.hpp"

namespace varlok {
namespace {

void launch(Machine& m, GameState& s, int k) {
  m.playTune(s.tuneBombDrop);
  s.bombActive[k] = 1;
  s.bombX[k] = s.batX[k];
  s.bombY[k] = add16(m, s.batY[k], 15);
  m.putImage(s.bombX[k], s.bombY[k], s.imgBomb);
  // Shared by every bomb in the air: each launch changes them all.
  s.bombDY = roundToInt16(m, m.nextRandom(s.random) * static_cast<float>(s.batCount) * 0.5f + 3.0f);
  s.bombDrift = roundToInt16(m, static_cast<float>(k) * 0.5f + 1.0f);
}

}  // namespace

TickResult bombStep(Machine& m, GameState& s, int k) {
  if (s.bombActive[k] != 1 && s.batY[k] <= 120) launch(m, s, k);
  if (s.bombActive[k] != 1) {
    m.delay(100);  // stands in for the absent bomb's erase and draw
    return TickResult::nextTick;
  }

  m.putImage(s.bombX[k], s.bombY[k], s.imgBomb);
  s.bombY[k] = add16(m, s.bombY[k], s.bombDY);
  if (k > 4) {
    const int towardsCannon = s.cannonX > s.bombX[k] ? 1 : s.cannonX < s.bombX[k] ? -1 : 0;
    s.bombX[k] = add16(m, s.bombX[k], towardsCannon * s.bombDrift);
  }

  if (s.bombY[k] >= 180) {
    // One pixel more on each side than the images' overlap.
    if (s.bombX[k] > s.cannonX - 3 && s.bombX[k] - s.cannonX < 7) {
      s.cannonHit = 1.0f;
      noiseBurst(m, s);
    }
    if (s.bombY[k] > 185 || s.cannonHit == 1.0f) {
      s.bombActive[k] = 0;
      m.putImage(s.bombX[k], s.bombY[k], s.imgBomb);
      if (s.cannonHit == 1.0f) {
        s.cannonHit = 0.0f;
        if (loseCannon(m, s) == TickResult::lastGunLost) return TickResult::lastGunLost;
      }
    }
  }
  // Shows a falling bomb at its new place; erases a landed one.
  m.putImage(s.bombX[k], s.bombY[k], s.imgBomb);
  return TickResult::nextTick;
}

}  // namespace varlok
