#pragma once
// The random-number generator: a 24-bit linear congruential state. Its state is
// part of the game's state, so a snapshot or a trace carries it.
#include <cstdint>

namespace varlok {

struct RandomState {
  std::uint32_t state = 5;  // the value at program start

  // Bits 8-23 of the state become n; bits 0-7 stay.
  void seed(std::int16_t n) {
    state = ((static_cast<std::uint32_t>(static_cast<std::uint16_t>(n)) << 8) | (state & 0xFFu)) & 0xFF'FFFFu;
  }

  // 0 <= r < 1, exact in single precision.
  float next() {
    state = (state * 0x343FDu + 0x1A9EC3u) & 0xFF'FFFFu;
    return static_cast<float>(state) / 16'777'216.0f;
  }
};

}  // namespace varlok
