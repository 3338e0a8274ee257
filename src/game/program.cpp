#include "game/program.hpp"

#include "game/game_over.hpp"
#include "game/title.hpp"
#include "picture/playfield.hpp"
#include "picture/sprites.hpp"

namespace varlok {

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

void runProgram(Machine& m, GameState& s, RunWatcher& watcher) {
  startUp(m, s);
  for (;;) {
    watcher.newGameStarts(s);
    startNewGame(m, s);
    frameLoop(m, s, watcher);
    watcher.gameOverBegins(m, s);
    gameOver(m, s);
  }
}

}  // namespace varlok
