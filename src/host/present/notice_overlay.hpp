#pragma once
// A host's notice ("Volume 80%", "Saved ~/Pictures/varlok-0001.png") drawn
// over the picture as shown, in the machine's own 8x8 glyphs: white letters
// on a black band along the bottom of the screen, centred, where during play
// only the line of key hints lies. The machine's screen, screen dumps,
// screenshots and videos never see it: it is drawn into a copy that is only
// shown.
#include <string>
#include <string_view>
#include <vector>

#include "host/present/colours.hpp"

namespace varlok {

// A notice of more lines than this ends in "...".
inline constexpr std::size_t noticeLines = 3;
// Characters a line, a glyph's width clear of the screen's sides.
inline constexpr std::size_t noticeColumns = Screen::width / 8 - 2;

// The notice's lines as the glyphs draw them: characters the glyphs lack
// shown as near as they go ("—" as "-", others as "?"), broken between words
// where a line is full.
std::vector<std::string> noticeLayout(std::string_view utf8);

// Draws the notice over `picture`; an empty one draws nothing.
void drawNotice(std::string_view utf8, Picture& picture);

}  // namespace varlok
