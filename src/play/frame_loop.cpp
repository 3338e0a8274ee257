#include "play/frame_loop.hpp"

#include "picture/status_line.hpp"
#include "play/intruders.hpp"
#include "play/swarm.hpp"
#include "state/numbers.hpp"

namespace varlok {
namespace {

void giveExtraGun(Machine& m, GameState& s) {
  m.playTune(s.tuneExtraGun);
  s.guns = add16(s.guns, 1);
  statusLine::printExtraGun(m, s);
  s.nextBonus = s.nextBonus + 50000.0f;
}

void readKeyboard(Machine& m, GameState& s) {
  s.keyIn = m.pollKey();
  if (!s.keyIn.empty()) s.lastKey = s.keyIn.back();

  if (s.lastKey == "P" || s.lastKey == "p") {
    do {
      s.keyIn = m.pollKey();
    } while (s.keyIn.empty());
    s.lastKey = s.keyIn.back();
  }

  // The whole key must be X: an extended key whose scan code reads "X" is not.
  if (s.keyIn == "X" || s.keyIn == "x") {
    m.clearScreen();
    m.endProgram("exit");
  }
}

void fire(Machine& m, GameState& s) {
  s.shotActive = 1.0f;
  s.shotX = add16(s.cannonX, 3);
  s.shotY = add16(s.cannonY, -5);
  s.shotStep = 15;
  m.putImage(s.shotX, s.shotY, s.imgShot);
  s.lastKey.clear();
  m.playTune(s.tuneFire);
}

void obeyCommand(Machine& m, GameState& s) {
  if (s.lastKey == "." || s.lastKey == "S") {
    s.cannonDX = s.cannonStep;
  } else if (s.lastKey == "0" || s.lastKey == "R") {
    s.cannonDX = static_cast<std::int16_t>(-s.cannonStep);
  } else if (s.lastKey == " " && s.shotActive != 1.0f) {
    fire(m, s);
  }
}

void moveCannon(Machine& m, GameState& s) {
  m.putImage(s.cannonX, s.cannonY, s.imgCannon);
  s.cannonX = add16(s.cannonX, s.cannonDX);
  if (s.cannonX < 10) {
    s.cannonX = 310;
  } else if (s.cannonX > 310) {
    s.cannonX = 10;
  }
  m.putImage(s.cannonX, s.cannonY, s.imgCannon);
}

void moveShot(Machine& m, GameState& s) {
  if (s.shotActive != 1.0f) {
    m.delay(128);  // stands in for the absent shot's erase and draw
    return;
  }
  m.putImage(s.shotX, s.shotY, s.imgShot);
  s.shotY = add16(s.shotY, -s.shotStep);
  if (s.shotY < 25) {
    s.shotActive = 0.0f;
  } else {
    m.putImage(s.shotX, s.shotY, s.imgShot);
  }
}

}  // namespace

void playerPhase(Machine& m, GameState& s) {
  if (s.score > s.nextBonus) giveExtraGun(m, s);
  readKeyboard(m, s);
  obeyCommand(m, s);
  moveCannon(m, s);
  moveShot(m, s);
}

TickResult swarmTick(Machine& m, GameState& s) {
  // The timer stops at the largest 16-bit value instead of overflowing in a
  // long game with eight bats, where it no longer does anything.
  if (s.waveTimer < 32767) ++s.waveTimer;
  if (s.waveTimer >= 2000 && s.batCount < 8) addWave(m, s);

  s.tickCount = s.tickCount + 1.0f;
  if (s.tickCount > 4.0f) {
    s.tickCount = 0.0f;
    return intruderStep(m, s);
  }
  return batStep(m, s);
}

TickResult playCycle(Machine& m, GameState& s) {
  playerPhase(m, s);
  TickResult result;
  do {
    result = swarmTick(m, s);
  } while (result == TickResult::nextTick);
  return result;
}

void frameLoop(Machine& m, GameState& s, PlayWatcher& watcher) {
  do {
    watcher.playerPhaseStarts(m, s);
  } while (playCycle(m, s) == TickResult::toPlayerPhase);
}

}  // namespace varlok
