#include "game/game_over.hpp"

#include <cmath>

#include "game/farewell.hpp"
#include "game/high_score.hpp"
#include "picture/status_line.hpp"
#include "state/key_in.hpp"

namespace varlok {

bool beginGameOver(Machine& m, GameState& s) {
  s.cannonDX = 0;
  s.lastKey.clear();
  // Keys pressed during play never answer the key wait.
  m.flushKeyboard();
  if (s.score < s.highScore) return false;

  m.locate(5, 1);
  m.printText("CONGRATULATIONS YOU HAVE THE HIGH SCORE.", true);
  // Over the status line's high score, which stood at the same place.
  statusLine::printHighScore(m, s.score);
  // Queued in the background: they sound on while the messages appear.
  for (int tone = 0; tone < 50; ++tone) {
    const float hz = 1000.0f + 4000.0f * m.nextRandom(s.random);
    m.playTone(static_cast<int>(std::round(hz)), 1.0f);
  }
  takeHighScore(s);
  return true;
}

void showGameOver(Machine& m) {
  m.locate(10, 15);
  m.printText("GAME OVER", true);
  m.locate(12, 4);
  m.printText("PRESS RETURN TO START A NEW GAME", true);
  m.locate(14, 7);
  m.printText("PRESS  'X`  TO STOP PLAYING", true);
}

bool answerGameOver(Machine& m, GameState& s) {
  if (!pollKeyIn(m, s)) return false;
  if (s.keyIn == "\r") {
    s.score = 0.0f;
    return true;
  }
  if (s.keyIn == "X" || s.keyIn == "x") sayFarewell(m);
  return false;
}

}  // namespace varlok
