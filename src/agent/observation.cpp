#include "agent/observation.hpp"

namespace varlok {

void observe(int game, std::int64_t phase, const Machine& m, const GameState& s,
             std::span<double, observationSize> out) {
  double* n = out.data();
  const auto put = [&n](double value) { *n++ = value; };
  put(game);
  put(static_cast<double>(phase));
  put(static_cast<double>(m.polls()));
  put(s.random.state);
  put(s.score);
  put(s.nextBonus);
  put(s.guns);
  put(s.highScore);
  put(s.cannonX);
  put(s.cannonDX);
  put(s.lastKey.empty() ? 0 : static_cast<unsigned char>(s.lastKey.back()));
  put(s.shotActive);
  put(s.shotX);
  put(s.shotY);
  put(s.batCount);
  put(s.batTurn);
  put(s.tickCount);
  put(s.waveTimer);
  put(s.paletteNo);
  put(s.wingPhase);
  constexpr int bats = 8;
  for (int k = 1; k <= bats; ++k) {
    const bool flies = k <= s.batCount;
    for (const BatArray* field : {&s.batX, &s.batY, &s.batDX, &s.batDY}) put(flies ? (*field)[k] : 0);
  }
  for (int k = 1; k <= bats; ++k) {
    const bool flies = k <= s.batCount;
    for (const BatArray* field : {&s.bombActive, &s.bombX, &s.bombY}) put(flies ? (*field)[k] : 0);
  }
  put(s.bombDY);
  put(s.bombDrift);
  for (const std::int16_t v : {s.raiderActive, s.raiderX, s.raiderY, s.raiderStep}) put(v);
  for (const std::int16_t v : {s.diverActive, s.diverX, s.diverY, s.diverDY}) put(v);
}

}  // namespace varlok
