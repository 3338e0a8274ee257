#pragma once
// The 8x8 character glyphs, drawn for this game: row 0 at the top, bit 7 the
// leftmost pixel. Characters without a drawing of their own are blank.
#include <array>
#include <cstdint>

namespace varlok {

using Glyph = std::array<std::uint8_t, 8>;

const Glyph& glyph(std::uint8_t character);

}  // namespace varlok
