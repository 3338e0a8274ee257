#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "host/present/square_wave.hpp"

namespace varlok {
namespace {

constexpr int rate = 44'100;

// Sign changes, zeros skipped: two for each cycle of a tone.
int zeroCrossings(std::span<const std::int16_t> samples) {
  int crossings = 0;
  int sign = 0;
  for (const std::int16_t s : samples) {
    const int now = (s > 0) - (s < 0);
    if (now != 0 && sign != 0 && now != sign) ++crossings;
    if (now != 0) sign = now;
  }
  return crossings;
}

// The strength of one frequency in the samples, through a Hann window.
double strength(std::span<const std::int16_t> samples, double hz) {
  double re = 0.0;
  double im = 0.0;
  const double n = static_cast<double>(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double window = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / n);
    const double angle = 2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate;
    re += samples[i] * window * std::cos(angle);
    im += samples[i] * window * std::sin(angle);
  }
  return std::hypot(re, im) / n;
}

std::vector<std::int16_t> renderTone(int hz, GameTime length) {
  SquareWave wave(rate);
  const ToneSegment tone{0, length, hz};
  std::vector<std::int16_t> out;
  wave.render({&tone, 1}, 0, length, out);
  return out;
}

TEST(SquareWave, OneSecondOfGameTimeIsExactlyOneSecondOfSamplesHoweverItIsCut) {
  SquareWave wave(rate);
  std::vector<std::int16_t> out;
  for (int frame = 0; frame < 600; ++frame) wave.render({}, frameBoundary(frame), frameBoundary(frame + 1), out);
  EXPECT_EQ(out.size(), 10u * rate);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](std::int16_t s) { return s == 0; }));
}

TEST(SquareWave, RenderingInPiecesGivesTheSameSamplesAsAtOnce) {
  const std::vector<ToneSegment> tune = {
      {0, 20'000, 440}, {20'000, 22'048, 0}, {22'048, 90'000, 1047}, {90'000, 150'000, 65}};
  SquareWave whole(rate);
  std::vector<std::int16_t> atOnce;
  whole.render(tune, 0, 200'000, atOnce);

  SquareWave pieces(rate);
  std::vector<std::int16_t> inPieces;
  for (GameTime from = 0; from < 200'000; from += 777) {
    // Each piece is handed only what sounded in it, as the speaker does.
    std::vector<ToneSegment> piece;
    for (const ToneSegment& s : tune) {
      const ToneSegment clipped{std::max(s.start, from), std::min(s.end, from + 777), s.hz};
      if (clipped.start < clipped.end) piece.push_back(clipped);
    }
    pieces.render(piece, from, std::min<GameTime>(from + 777, 200'000), inPieces);
  }
  EXPECT_EQ(inPieces, atOnce);
}

TEST(SquareWave, ToneHasItsFrequencyAndAComfortablePeak) {
  for (const int hz : {65, 440, 1047, 5000, 7902}) {
    const std::vector<std::int16_t> out = renderTone(hz, timerHz / 2);
    EXPECT_NEAR(zeroCrossings(out), hz, 2) << hz;  // half a second: hz crossings
    const int peak =
        std::abs(*std::max_element(out.begin(), out.end(), [](int a, int b) { return std::abs(a) < std::abs(b); }));
    EXPECT_GT(peak, 0.20 * 32767) << hz;
    EXPECT_LT(peak, 0.31 * 32767) << hz;
  }
}

TEST(SquareWave, HighTonesDoNotFoldBackIntoLowOnes) {
  // A plain square wave of 5000 Hz sampled at 44.1 kHz folds its 5th, 7th and
  // 9th harmonics back to 19100, 9100 and 900 Hz.
  const std::vector<std::int16_t> out = renderTone(5000, timerHz);
  const double fundamental = strength(out, 5000);
  const double third = strength(out, 15000);
  EXPECT_NEAR(third / fundamental, 1.0 / 3.0, 0.02);
  for (const double alias : {900.0, 9100.0, 19100.0}) EXPECT_LT(strength(out, alias) / fundamental, 1e-3) << alias;
  // Above the band nothing is left to play.
  const std::vector<std::int16_t> tooHigh = renderTone(30'000, timerHz / 10);
  EXPECT_TRUE(std::all_of(tooHigh.begin(), tooHigh.end(), [](std::int16_t s) { return s == 0; }));
}

TEST(SquareWave, TonesFadeInAndOutWithoutClicks) {
  // 440 Hz for 0.1 s, then silence.
  const ToneSegment tone{0, timerHz / 10, 440};
  SquareWave wave(rate);
  std::vector<std::int16_t> out;
  wave.render({&tone, 1}, 0, timerHz / 5, out);
  const auto toneEnd = static_cast<std::size_t>(rate / 10);
  // The first samples grow from 0; the fade takes about a millisecond.
  EXPECT_EQ(out[0], 0);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_LT(std::abs(out[i]), 0.05 * 32767) << i;
  // After the end the sound dies within two milliseconds and stays silent,
  // never jumping by more than a fade step allows.
  for (std::size_t i = toneEnd; i < toneEnd + 88; ++i) EXPECT_LT(std::abs(out[i + 1] - out[i]), 0.3 * 32767) << i;
  EXPECT_TRUE(std::all_of(out.begin() + static_cast<std::ptrdiff_t>(toneEnd + 88), out.end(),
                          [](std::int16_t s) { return s == 0; }));
}

}  // namespace
}  // namespace varlok
