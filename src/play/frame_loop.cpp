#include "play/frame_loop.hpp"

#include "picture/status_line.hpp"
#include "play/intruders.hpp"
#include "play/swarm.hpp"
#include "state/key_in.hpp"
#include "state/numbers.hpp"

namespace varlok {
namespace {

void giveExtraGun(Machine& m, GameState& s) {
  m.playTune(s.tuneExtraGun);
  s.guns = add16(m, s.guns, 1);
  statusLine::printExtraGun(m, s);
  s.nextBonus = s.nextBonus + 50000.0f;
}

void fire(Machine& m, GameState& s) {
  s.shotActive = 1.0f;
  s.shotX = add16(m, s.cannonX, 3);
  s.shotY = add16(m, s.cannonY, -5);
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
  s.cannonX = add16(m, s.cannonX, s.cannonDX);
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
  s.shotY = add16(m, s.shotY, -s.shotStep);
  if (s.shotY < 25) {
    s.shotActive = 0.0f;
  } else {
    m.putImage(s.shotX, s.shotY, s.imgShot);
  }
}

}  // namespace

Stop readPlayerKey(Machine& m, GameState& s) {
  if (s.score > s.nextBonus) giveExtraGun(m, s);
  if (!pollKeyIn(m, s)) return Stop::ended;
  if (!s.keyIn.empty()) s.lastKey = s.keyIn.back();
  return s.lastKey == "P" || s.lastKey == "p" ? Stop::pause : Stop::playerPhase;
}

Stop pollPause(Machine& m, GameState& s) {
  if (!pollKeyIn(m, s)) return Stop::ended;
  if (s.keyIn.empty()) return Stop::pause;
  s.lastKey = s.keyIn.back();
  return Stop::playerPhase;
}

bool obeyPlayerKey(Machine& m, GameState& s) {
  // The whole key must be X: an extended key whose scan code reads "X" is not.
  if (s.keyIn == "X" || s.keyIn == "x") {
    m.clearScreen();
    m.endProgram(End::exit);
    return false;
  }
  obeyCommand(m, s);
  moveCannon(m, s);
  moveShot(m, s);
  return true;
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

Stop play(Machine& m, GameState& s, Stop from) {
  const Stop read = from == Stop::pause ? pollPause(m, s) : readPlayerKey(m, s);
  if (read != Stop::playerPhase) return read;
  if (!obeyPlayerKey(m, s)) return Stop::ended;
  // Swarm ticks until one hands back to the player or the last gun is lost;
  // a refusal of the machine stops them too.
  TickResult result;
  do {
    result = swarmTick(m, s);
  } while (result == TickResult::nextTick && m.running());
  if (!m.running()) return Stop::ended;
  return result == TickResult::lastGunLost ? Stop::gameOver : Stop::playerPhase;
}

}  // namespace varlok
