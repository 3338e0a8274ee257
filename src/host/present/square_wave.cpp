#include "host/present/square_wave.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/tune.hpp"

namespace varlok {
namespace {

// Harmonics stay below 0.4 x the sample rate (17.6 kHz at 44.1 kHz), clear of
// the Nyquist frequency, so even the 7902 Hz B of octave 6 folds nothing back.
constexpr double cutoffShare = 0.4;

// The flat top of the wave at 23% of full scale: with the band-limited
// overshoot and the 4/pi of a lone fundamental, peaks stay under 30%.
constexpr double amplitude = 0.23 * 32'767.0;

// Tones fade in and out over a millisecond.
constexpr double fadeSeconds = 0.001;

// The first sample at or after game time t.
std::int64_t firstSampleAt(GameTime t, int sampleRate) { return (t * sampleRate + timerHz - 1) / timerHz; }

}  // namespace

SquareWave::SquareWave(int sampleRate)
    : sampleRate_(sampleRate),
      cutoffHz_(cutoffShare * sampleRate),
      fadeStep_(1.0 / std::max(1.0, fadeSeconds * sampleRate)) {
  const auto most = static_cast<std::size_t>(cutoffHz_ / lowestToneHz / 2.0) + 1;
  for (std::size_t k = 0; k < most; ++k) harmonicWeights_.push_back(1.0 / static_cast<double>(2 * k + 1));
}

void SquareWave::render(std::span<const ToneSegment> segments, GameTime from, GameTime to,
                        std::vector<std::int16_t>& out) {
  const std::int64_t last = firstSampleAt(to, sampleRate_);
  std::size_t at = 0;
  for (std::int64_t i = firstSampleAt(from, sampleRate_); i < last; ++i) {
    // Sample i lies at game time i x timerHz / sampleRate; compared scaled by
    // the rate, so the test is exact.
    const std::int64_t time = i * timerHz;
    while (at < segments.size() && segments[at].end * sampleRate_ <= time) ++at;
    const bool sounding = at < segments.size() && segments[at].start * sampleRate_ <= time;
    const double value = next(sounding ? segments[at].hz : 0);
    out.push_back(static_cast<std::int16_t>(std::lround(std::clamp(value, -32'767.0, 32'767.0))));
  }
}

double SquareWave::next(int targetHz) {
  if (targetHz > 0) {
    // A tone that starts from silence starts at phase 0, where the wave is 0;
    // one that follows a tone goes on from its phase.
    if (level_ == 0.0) phase_ = 0.0;
    hz_ = targetHz;
    level_ = std::min(1.0, level_ + fadeStep_);
  } else {
    level_ = std::max(0.0, level_ - fadeStep_);
    if (level_ == 0.0) hz_ = 0;
  }
  if (hz_ == 0) return 0.0;
  const double value = amplitude * level_ * bandLimitedSquare();
  phase_ += static_cast<double>(hz_) / sampleRate_;
  phase_ -= std::floor(phase_);
  return value;
}

// The square wave as the sum of its odd harmonics below the cutoff:
// 4/pi x (sin x + sin 3x / 3 + sin 5x / 5 + ...), the sines by recurrence.
double SquareWave::bandLimitedSquare() const {
  const double sinX = std::sin(2.0 * std::numbers::pi * phase_);
  const double twiceCos2x = 2.0 * (1.0 - 2.0 * sinX * sinX);
  // A tone above the cutoff has no harmonic left to play: it is silent
  // rather than folded back into a lower one.
  const auto count = std::min(static_cast<std::size_t>((cutoffHz_ / hz_ + 1.0) / 2.0), harmonicWeights_.size());
  double previous = -sinX;  // sin(-x)
  double current = sinX;
  double sum = 0.0;
  for (std::size_t k = 0; k < count; ++k) {
    sum += current * harmonicWeights_[k];
    const double following = twiceCos2x * current - previous;
    previous = current;
    current = following;
  }
  return 4.0 / std::numbers::pi * sum;
}

}  // namespace varlok
