#pragma once
// Stores of single-precision values into the game's 16-bit fields, and the
// game's 16-bit sums. A value outside the 16-bit range is the machine's
// "Overflow": the run ends there (and 0 is stored meanwhile). After the mends
// of the wave timer and the palette count nothing in the game reaches it.
#include <cmath>
#include <cstdint>

#include "platform/machine.hpp"

namespace varlok {

inline std::int16_t toInt16(Machine& m, float rounded) {
  if (!(rounded >= -32768.0f && rounded <= 32767.0f)) [[unlikely]] {
    m.fail(overflow);
    return 0;
  }
  return static_cast<std::int16_t>(rounded);
}

// The usual store: the nearest integer, halves away from zero (2.5 gives 3).
inline std::int16_t roundToInt16(Machine& m, float value) { return toInt16(m, std::round(value)); }

// The stores the game makes with halves going up (2.5 gives 3, -2.5 gives -2).
inline std::int16_t roundHalfUpToInt16(Machine& m, float value) { return toInt16(m, std::floor(value + 0.5f)); }

// Integer arithmetic of the game.
inline std::int16_t add16(Machine& m, int a, int b) {
  const int sum = a + b;
  if (sum < -32768 || sum > 32767) [[unlikely]] {
    m.fail(overflow);
    return 0;
  }
  return static_cast<std::int16_t>(sum);
}

}  // namespace varlok
