#include "state/new_game.hpp"

namespace varlok {

void setNewGameValues(GameState& s) {
  s.nextBonus = 50000.0f;
  s.cannonX = 150;
  s.cannonY = 180;
  s.cannonStep = 10;
  s.guns = 6;
  s.batCount = 3;
  s.score = 0.0f;
  // A shot still in flight when the last game ended.
  if (s.shotActive == 1.0f) s.shotActive = 0.0f;
  s.tuneBombDrop = "A B C";
  s.tuneFire = "O1 G F E D C B A";
  s.tuneBatHit = "o0 A B C B A";
  s.tuneExtraGun = "MB O3 T64  A B C D E F G O4 A B C D E F G O5 A B C D E F G T255";
  s.tuneDiver = "o3 a a+ b c c+";
  s.tuneRaider = "o3 c c+ d d+ E";
}

}  // namespace varlok
