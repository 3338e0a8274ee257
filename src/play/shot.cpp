#include "play/shot.hpp"

namespace varlok {

void removeShot(Machine& m, GameState& s) {
  s.shotActive = 0.0f;
  m.putImage(s.shotX, s.shotY, s.imgShot);
  s.shotX = 0;
  s.shotY = 0;
}

void printScore(Machine& m, const GameState& s) {
  m.locate(1, 7);
  m.printNumber(s.score, false);
}

}  // namespace varlok
