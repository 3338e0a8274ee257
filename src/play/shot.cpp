/*
 * Ends a shot's flight, erasing it before its position is zeroed.
 */
#include "play/shot.hpp"

namespace varlok {

void removeShot(Machine& m, GameState& s) {
  s.shotActive = 0.0f;
  m.putImage(s.shotX, s.shotY, s.imgShot);
  s.shotX = 0;
  s.shotY = 0;
}

}  // namespace varlok
