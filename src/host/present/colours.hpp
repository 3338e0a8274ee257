#pragma once
// How the adapter's colour numbers look: the usual RGB values of the 16 text
// colours and the two graphics palettes, and grey shades of their brightness
// with the colour signal off.
#include <array>
#include <cstdint>

#include "platform/game_time.hpp"
#include "platform/screen.hpp"

namespace varlok {

using Rgb = std::uint32_t;  // 0xRRGGBB

// The screen as shown: 320x200 RGB values.
using Picture = std::array<Rgb, Screen::width * Screen::height>;
void renderPicture(const Screen& screen, bool blinkOn, Picture& out);

// Characters of colours 16-31 blink as the adapter blinked them: 16 frames of
// its 60 Hz picture on, 16 off (1.875 times a second). Counted in game time,
// so the same run blinks the same way in the window and in its video.
bool blinkOn(GameTime now);

// With the colour signal off: the four colours of the graphics screen as grey
// shades in the order of their brightness, neighbours at least this far apart.
inline constexpr unsigned minimumGreyStep = 40;
std::array<Rgb, 4> greyShades(const std::array<Rgb, 4>& colours);

}  // namespace varlok
