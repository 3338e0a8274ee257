#include "host/present/pace.hpp"

namespace varlok {

void Pace::anchor(GameTime game, Clock::time_point real) {
  anchored_ = true;
  anchorGame_ = game;
  anchorReal_ = real;
}

Pace::Clock::time_point Pace::dueAt(GameTime game) const {
  // Whole seconds and the rest apart, so hours of game time cannot overflow
  // the product with a billion.
  const GameTime elapsed = game - anchorGame_;
  const std::chrono::nanoseconds offset =
      std::chrono::seconds(elapsed / timerHz) + std::chrono::nanoseconds(elapsed % timerHz * 1'000'000'000 / timerHz);
  return anchorReal_ + std::chrono::duration_cast<Clock::duration>(offset);
}

Pace::Clock::time_point Pace::wakeAt(GameTime game, Clock::time_point real) {
  if (!anchored_ || real - dueAt(game) > longestCatchUp) anchor(game, real);
  return dueAt(game);
}

}  // namespace varlok
