#include "host/present/notice_overlay.hpp"

#include <algorithm>

#include "platform/glyphs.hpp"

namespace varlok {
namespace {

// White on black stands out in any colours and in black and white.
constexpr Rgb letterColour = 0xFFFFFF;
constexpr Rgb bandColour = 0x000000;
// The band covers whole character cells of the screen's text, one more on
// each side of the widest line, so no part of a letter shows beside it; and
// one pixel above the first line, so that during play the ground line just
// above the bottom row stays in sight.
constexpr int cell = 8;
constexpr int bandTop = 1;

// Characters the glyphs draw: printable ASCII as it is, dashes as "-",
// anything else as "?".
std::string glyphText(std::string_view utf8) {
  std::string text;
  for (std::size_t at = 0; at < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    if (lead < 0x80) {
      text.push_back(lead >= ' ' && lead <= '~' ? static_cast<char>(lead) : '?');
      ++at;
      continue;
    }
    // Beyond ASCII the lead byte tells how many bytes the character takes.
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    const std::string_view character = utf8.substr(at, length);
    text.push_back(character == "\u2014" || character == "\u2013" ? '-' : '?');
    at += length;
  }
  return text;
}

}  // namespace

std::vector<std::string> noticeLayout(std::string_view utf8) {
  const std::string text = glyphText(utf8);
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t at = text.find_first_not_of(' '); at != std::string::npos; at = text.find_first_not_of(' ', at)) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    std::string word = text.substr(at, end - at);
    at = end;
    if (!line.empty() && line.size() + 1 + word.size() <= noticeColumns) {
      line += ' ' + word;
      continue;
    }
    if (!line.empty()) lines.push_back(std::move(line));
    // A word longer than a line (a long file name) goes on over the next.
    for (; word.size() > noticeColumns; word.erase(0, noticeColumns)) lines.push_back(word.substr(0, noticeColumns));
    line = std::move(word);
  }
  if (!line.empty()) lines.push_back(std::move(line));
  if (lines.size() > noticeLines) {
    lines.resize(noticeLines);
    lines.back().resize(std::min(lines.back().size(), noticeColumns - 3));
    lines.back() += "...";
  }
  return lines;
}

void drawNotice(std::string_view utf8, Picture& picture) {
  const std::vector<std::string> lines = noticeLayout(utf8);
  if (lines.empty()) return;
  std::size_t widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, line.size());
  const int cells = static_cast<int>(widest) + 2;
  const int left = cell * ((Screen::width / cell - cells) / 2);
  const int width = cell * cells;
  const int top = Screen::height - cell * static_cast<int>(lines.size()) - bandTop;
  const auto at = [&](int x, int y) -> Rgb& { return picture[static_cast<std::size_t>(y * Screen::width + x)]; };
  for (int y = top; y < Screen::height; ++y) {
    for (int x = left; x < left + width; ++x) at(x, y) = bandColour;
  }
  for (std::size_t number = 0; number < lines.size(); ++number) {
    const std::string& line = lines[number];
    const int lineLeft = left + (width - cell * static_cast<int>(line.size())) / 2;
    const int lineTop = top + bandTop + cell * static_cast<int>(number);
    for (std::size_t column = 0; column < line.size(); ++column) {
      const Glyph& drawn = glyph(static_cast<std::uint8_t>(line[column]));
      for (int row = 0; row < 8; ++row) {
        for (int bit = 0; bit < 8; ++bit) {
          if ((drawn[static_cast<std::size_t>(row)] & (0x80 >> bit)) != 0) {
            at(lineLeft + cell * static_cast<int>(column) + bit, lineTop + row) = letterColour;
          }
        }
      }
    }
  }
}

}  // namespace varlok
