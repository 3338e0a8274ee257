#include "game/program.hpp"

#include "game/game_over.hpp"
#include "game/high_score.hpp"
#include "game/title.hpp"
#include "picture/playfield.hpp"
#include "picture/sprites.hpp"
#include "play/frame_loop.hpp"

namespace varlok {
namespace {

// Start-up: the clock's seconds seed the random numbers, then the title up
// to its colour question.
Stop startUp(Machine& m, GameState& s) {
  m.clearScreen();
  // Only the seconds of the clock seed the numbers: 60 seeds in all.
  const std::string time = m.timeOfDay();
  const auto seconds = static_cast<std::int16_t>((time[6] - '0') * 10 + (time[7] - '0'));
  m.seedRandom(s.random, seconds);
  // Sounds no note: background music, 1/64 notes at tempo 255 from now on.
  m.playTune("mb l64 t255");
  showTitle(m, s);
  return Stop::colourQuestion;
}

Stop newGame(Machine& m, GameState& s) {
  ++s.place.game;
  s.place.phase = 0;
  startNewGame(m, s);
  return Stop::playerPhase;
}

// The graphics set-up and the sprites, once, after the title.
Stop firstGame(Machine& m, GameState& s) {
  m.setGraphicsMode(s.monochrome);
  m.setPalette(0, 2);
  buildSprites(m, s);
  return newGame(m, s);
}

Stop announce(Machine& m) {
  showGameOver(m);
  return Stop::gameOverPrompt;
}

Stop gameOver(Machine& m, GameState& s) {
  if (beginGameOver(m, s) && !storeHighScore(m, s)) return Stop::hiscoreBusy;
  return announce(m);
}

Stop from(Stop stop, Machine& m, GameState& s) {
  switch (stop) {
    case Stop::startUp:
      return startUp(m, s);
    case Stop::colourQuestion:
      return answerColour(m, s) ? Stop::startPrompt : stop;
    case Stop::startPrompt:
      return answerStart(m, s) == StartAnswer::start ? firstGame(m, s) : stop;
    case Stop::playerPhase:
    case Stop::pause:
      return play(m, s, stop);
    case Stop::gameOver:
      return gameOver(m, s);
    case Stop::hiscoreBusy:
      return storeHighScore(m, s) ? announce(m) : stop;
    case Stop::gameOverPrompt:
      return answerGameOver(m, s) ? newGame(m, s) : stop;
    case Stop::ended:
      break;
  }
  return Stop::ended;
}

}  // namespace

void step(Machine& m, GameState& s) {
  Place& place = s.place;
  place.stop = m.running() ? from(place.stop, m, s) : Stop::ended;
  if (!m.running()) place.stop = Stop::ended;
  if (place.stop == Stop::playerPhase) ++place.phase;
}

}  // namespace varlok
