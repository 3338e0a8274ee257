#include "game/program.hpp"

#include "game/game_over.hpp"
#include "game/title.hpp"
#include "picture/playfield.hpp"
#include "picture/sprites.hpp"

namespace varlok {
namespace {

void startUp(Machine& m, GameState& s) {
  m.clearScreen();
  // Only the seconds of the clock seed the numbers: 60 seeds in all.
  const std::string time = m.timeOfDay();
  const auto seconds = static_cast<std::int16_t>((time[6] - '0') * 10 + (time[7] - '0'));
  m.seedRandom(s.random, seconds);
  // Sounds no note: background music, 1/64 notes at tempo 255 from now on.
  m.playTune("mb l64 t255");
  showTitle(m, s);
  m.setGraphicsMode(s.monochrome);
  m.setPalette(0, 2);
  buildSprites(m, s);
}

}  // namespace

void startNewGame(Machine& m, GameState& s) {
  s.nextBonus = 50000.0f;
  s.cannonX = 150;
  s.cannonY = 180;
  s.cannonStep = 10;
  s.guns = 6;
  s.batCount = 3;
  s.score = 0.0f;
  if (s.shotActive == 1.0f) s.shotActive = 0.0f;
  s.tuneBombDrop = "A B C";
  s.tuneFire = "O1 G F E D C B A";
  s.tuneBatHit = "o0 A B C B A";
  s.tuneExtraGun = "MB O3 T64  A B C D E F G O4 A B C D E F G O5 A B C D E F G T255";
  s.tuneDiver = "o3 a a+ b c c+";
  s.tuneRaider = "o3 c c+ d d+ E";
  drawPlayfield(m, s);
}

void runProgram(Machine& m, GameState& s, RunWatcher& watcher) {
  startUp(m, s);
  for (;;) {
    watcher.newGameStarts(s);
    startNewGame(m, s);
    frameLoop(m, s, watcher);
    watcher.gameOverBegins(s);
    gameOver(m, s);
  }
}

}  // namespace varlok
