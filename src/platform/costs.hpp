#pragma once
// The cost table: what each machine operation charges to game time. The game's
// pace comes from its work and its busy waits, as on the original, so these
// figures decide how fast play feels. Every figure of the pace lives here.
#include "platform/game_time.hpp"

namespace varlok::cost {

// One delay unit. A cycle with three bats and an empty sky spends 1328 delay
// units in waits (128 for the absent shot, 4 x 100 for absent bombs, 2 x 400
// for absent intruders) and 172 image bytes in puts; 29 ticks a unit makes that
// cycle last about 60 ms.
inline constexpr GameTime delayUnit = 29;

// putImage is charged by the bytes of the packed image, about 6.5 delay units a
// byte: a bomb's erase and draw (2 x 8 bytes) then costs about delay(100), the
// shot's (2 x 10) about delay(128) and an intruder's (2 x 31) about delay(400),
// so a cycle lasts about as long whatever is on the screen.
inline constexpr GameTime putImageByte = 189;

// Every other operation charges a little, so that even a loop that only polls
// the keyboard reaches frame boundaries.
inline constexpr GameTime pollKey = 60;
inline constexpr GameTime operation = 30;
inline constexpr GameTime printedCharacter = 40;
inline constexpr GameTime drawnPixel = 2;

// One pass of the title's counting pause: 5000 passes last about a second.
inline constexpr GameTime pausePass = timerHz / 5000;

}  // namespace varlok::cost
