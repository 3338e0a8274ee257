#pragma once
// Game time: the only time inside the machine. It is counted in ticks of the
// 1,193,180 Hz timer chip clock that drove the original machine's speaker and
// its 18.2 Hz clock tick, so every duration the game names is a whole number.
#include <cstdint>

namespace varlok {

using GameTime = std::int64_t;

inline constexpr GameTime timerHz = 1'193'180;

// The clock tick is 65536 timer periods (about 54.925 ms, 18.2 a second); the
// speaker counts its notes in units of 1/32 tick.
inline constexpr GameTime clockTick = 65'536;
inline constexpr GameTime speakerUnit = clockTick / 32;
static_assert(speakerUnit == 2048);

// The host is shown the screen 60 times a second of game time.
inline constexpr int framesPerSecond = 60;
constexpr GameTime frameBoundary(std::int64_t frame) { return frame * timerHz / framesPerSecond; }

}  // namespace varlok
