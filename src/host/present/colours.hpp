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

// What each colour number of the screen shows as: 0-3 on the graphics
// screen (the rest black), 0-15 on the text screen.
std::array<Rgb, 16> shownColours(const Screen& screen);

// Characters of colours 16-31 blink as the adapter blinked them: 16 frames of
// its 60 Hz picture on, 16 off (1.875 times a second). Counted in game time,
// so the same run blinks the same way in the window and in its video.
bool blinkOn(GameTime now);

// With the colour signal off the four colours of the graphics screen show as
// these shades, darkest to brightest: black, and greys that a player tells
// apart at a glance. Each grey stands at least 3:1 against black and 1.5:1
// against its neighbour (WCAG contrast; here 4.0, 2.3 and 2.3), the
// brightest white.
inline constexpr std::array<Rgb, 4> greyLevels{0x000000, 0x6C6C6C, 0xABABAB, 0xFFFFFF};

// The shade of each colour: the colours ranked by their brightness, the
// brightest white and each darker one a level down; only black is black, and
// the same colour twice is the same shade.
std::array<Rgb, 4> greyShades(const std::array<Rgb, 4>& colours);

}  // namespace varlok
