#include "play/intruders.hpp"

#include <cstdlib>

#include "picture/status_line.hpp"
#include "play/cannon_loss.hpp"
#include "play/shot.hpp"
#include "state/numbers.hpp"

namespace varlok {
namespace {

// An intruder turns up at random, with chance batCount/512 a step; from its
// score on it comes back at the first step that finds it gone. The random
// number is drawn at every step, whatever else holds.
bool arrives(Machine& m, GameState& s, float fromScore, std::int16_t active) {
  const bool scoreCalls = s.score >= fromScore;
  const bool chanceCalls = m.nextRandom(s.random) * 512.0f < static_cast<float>(s.batCount);
  return (scoreCalls || chanceCalls) && active == 0;
}

// A shot intruder vanishes with its tune and its points, and the shot is used up.
void shootDown(Machine& m, GameState& s, const char* tune, std::int16_t& active, int x, int y, const SpriteImage& image,
               float points) {
  m.playTune(tune);
  active = 0;
  m.putImage(x, y, image);
  s.score = s.score + points;
  statusLine::printScore(m, s);
  removeShot(m, s);
}

TickResult raiderStep(Machine& m, GameState& s) {
  if (arrives(m, s, 30000.0f, s.raiderActive)) {
    m.playTune(s.tuneRaider);
    s.raiderActive = 1;
    s.raiderStep = add16(m, s.batCount, 10);
    s.raiderX = 1;
    s.raiderY = 20;
    m.putImage(1, 20, s.imgRaider);
  }
  if (s.raiderActive == 0) {
    m.delay(400);  // stands in for the absent raider's erase and draw
    return TickResult::nextTick;
  }

  m.putImage(s.raiderX, s.raiderY, s.imgRaider);
  s.raiderX = add16(m, s.raiderX, s.raiderStep);
  if (s.raiderX >= 315 - s.raiderStep) {
    s.raiderX = 1;
    if (s.raiderY < 180) s.raiderY = add16(m, s.raiderY, 10);
  }
  m.putImage(s.raiderX, s.raiderY, s.imgRaider);

  if (s.raiderY >= 179 && s.raiderX > s.cannonX - 10 && std::abs(s.cannonX - s.raiderX) < 15) {
    m.putImage(s.raiderX, s.raiderY, s.imgRaider);
    s.raiderActive = 0;
    noiseBurst(m, s);
    return loseCannon(m, s);
  }

  if (shotHits(s, s.raiderX, s.raiderY)) {
    shootDown(m, s, "O3 A b c O4 A b c O5 A b c", s.raiderActive, s.raiderX, s.raiderY, s.imgRaider, 5000.0f);
  }
  return TickResult::nextTick;
}

TickResult diverStep(Machine& m, GameState& s) {
  if (arrives(m, s, 60000.0f, s.diverActive)) {
    m.playTune(s.tuneDiver);
    s.diverActive = 1;
    s.diverX = s.cannonX;
    s.diverY = 20;
    s.diverDY = roundHalfUpToInt16(m, m.nextRandom(s.random) * static_cast<float>(s.batCount) + 10.0f);
    m.putImage(s.diverX, 20, s.imgDiver);
  }
  if (s.diverActive == 0) {
    m.delay(400);  // stands in for the absent diver's erase and draw
    return TickResult::nextTick;
  }

  m.putImage(s.diverX, s.diverY, s.imgDiver);
  s.diverY = add16(m, s.diverY, s.diverDY);
  m.putImage(s.diverX, s.diverY, s.imgDiver);

  if (s.diverY > 179) {
    m.putImage(s.diverX, s.diverY, s.imgDiver);
    s.diverActive = 0;
    if (s.diverX > s.cannonX - 10 && std::abs(s.cannonX - s.diverX) < 10) {
      noiseBurst(m, s);
      return loseCannon(m, s);
    }
    return TickResult::nextTick;
  }

  if (shotHits(s, s.diverX, s.diverY)) {
    shootDown(m, s, "O4 A b c O5 A b c", s.diverActive, s.diverX, s.diverY, s.imgDiver, 3000.0f);
  }
  return TickResult::nextTick;
}

}  // namespace

TickResult intruderStep(Machine& m, GameState& s) {
  if (raiderStep(m, s) == TickResult::lastGunLost) return TickResult::lastGunLost;
  if (diverStep(m, s) == TickResult::lastGunLost) return TickResult::lastGunLost;
  return TickResult::toPlayerPhase;
}

}  // namespace varlok
