#include "game/high_score.hpp"

#include <algorithm>
#include <cmath>

namespace varlok {

float decodeLbf(std::span<const std::uint8_t, 4> b) {
  const int exponent = b[3];
  if (exponent == 0) return 0.0f;
  // The 24-bit mantissa with its hidden leading one is exact in a float; the
  // smallest exponents give subnormals, rounded to the nearest float.
  const std::uint32_t mantissa =
      0x80'0000u | static_cast<std::uint32_t>((b[2] & 0x7F) << 16) | static_cast<std::uint32_t>(b[1] << 8) | b[0];
  const float magnitude = std::ldexp(static_cast<float>(mantissa), exponent - 128 - 24);
  return (b[2] & 0x80) != 0 ? -magnitude : magnitude;
}

std::array<std::uint8_t, 4> encodeLbf(float value) {
  if (value == 0.0f || std::isnan(value)) return {0, 0, 0, 0};
  int exponent = 0;
  const float fraction = std::frexp(std::fabs(value), &exponent);  // in [0.5, 1)
  int biased = exponent + 128;
  std::uint32_t mantissa = static_cast<std::uint32_t>(std::ldexp(fraction, 24));
  if (biased < 1) return {0, 0, 0, 0};      // below the format's smallest number
  if (biased > 255 || std::isinf(value)) {  // above its largest: the largest
    biased = 255;
    mantissa = 0xFF'FFFFu;
  }
  const std::uint8_t sign = value < 0.0f ? 0x80 : 0x00;
  return {static_cast<std::uint8_t>(mantissa & 0xFF), static_cast<std::uint8_t>(mantissa >> 8 & 0xFF),
          static_cast<std::uint8_t>(sign | (mantissa >> 16 & 0x7F)), static_cast<std::uint8_t>(biased)};
}

void readHighScore(Machine& m, GameState& s) {
  m.openRecordFile(hiscoreFile, hiscoreName, hiscoreRecordLength);
  m.readRecord(hiscoreFile, 1, s.hiscoreField);
  s.highScore = decodeLbf(std::span<const std::uint8_t, 4>(s.hiscoreField.data(), 4));
}

void takeHighScore(GameState& s) {
  const auto bytes = encodeLbf(s.score);
  std::copy(bytes.begin(), bytes.end(), s.hiscoreField.begin());
  std::fill(s.hiscoreField.begin() + 4, s.hiscoreField.end(), std::uint8_t{' '});
  s.highScore = s.score;
}

bool storeHighScore(Machine& m, const GameState& s) {
  // Another copy of the game may have stored a higher score since this one
  // read the file: that one stays. This copy still counts its own score as
  // the high score.
  const float score = s.score;
  return m.writeRecord(hiscoreFile, 1, s.hiscoreField,
                       [score](std::span<const std::uint8_t> stored) { return decodeLbf(stored.first<4>()) > score; });
}

}  // namespace varlok
