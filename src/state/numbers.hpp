#pragma once
// Stores of single-precision values into the game's 16-bit fields.
#include <cmath>
#include <cstdint>

#include "platform/failure.hpp"

namespace varlok {

// A value outside the 16-bit range cannot be stored: "Overflow".
inline std::int16_t toInt16(float rounded) {
  if (!(rounded >= -32768.0f && rounded <= 32767.0f)) throw MachineFailure(overflow);
  return static_cast<std::int16_t>(rounded);
}

// The usual store: the nearest integer, halves away from zero (2.5 gives 3).
inline std::int16_t roundToInt16(float value) { return toInt16(std::round(value)); }

// The stores the game makes with halves going up (2.5 gives 3, -2.5 gives -2).
inline std::int16_t roundHalfUpToInt16(float value) { return toInt16(std::floor(value + 0.5f)); }

// Integer arithmetic of the game: a result outside 16 bits is "Overflow".
inline std::int16_t add16(int a, int b) {
  const int sum = a + b;
  if (sum < -32768 || sum > 32767) throw MachineFailure(overflow);
  return static_cast<std::int16_t>(sum);
}

}  // namespace varlok
