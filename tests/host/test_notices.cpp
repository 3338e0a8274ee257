// Notices over the picture: their lines as the glyphs draw them, the band
// they are drawn on, and how long each one shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "host/present/notice_overlay.hpp"
#include "host/present/notices.hpp"

namespace varlok {
namespace {

using namespace std::chrono_literals;

TEST(Notices, LinesAsTheGlyphsDrawThem) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases{
      {"nothing", "", {}},
      {"spaces only", "   ", {}},
      {"one line", "Volume 80%", {"Volume 80%"}},
      {"a dash the glyphs lack", "Paused \u2014 any key", {"Paused - any key"}},
      {"other characters beyond ASCII", "Saved ~/Bilder/\u00e9t\u00e9.png\t!", {"Saved ~/Bilder/?t?.png?!"}},
      {"spaces between words kept single", "  Sound   off ", {"Sound off"}},
      {"broken between words",
       "No screenshot: cannot write the screenshot into this folder: Permission denied",
       {"No screenshot: cannot write the", "screenshot into this folder:", "Permission denied"}},
      {"a word longer than a line goes on over the next",
       "Saved /a/very/long/folder/name/that/never/ends/varlok-0001.png",
       {"Saved", "/a/very/long/folder/name/that/never/en", "ds/varlok-0001.png"}},
      {"too many lines end in dots",
       std::string(200, 'x'),
       {std::string(38, 'x'), std::string(38, 'x'), std::string(35, 'x') + "..."}},
  };
  for (const Case& c : cases) EXPECT_EQ(noticeLayout(c.text), c.lines) << c.name;
}

// The picture's pixels in a rectangle as text: '#' for `lit`, '.' for
// `dark`, '?' for anything else.
std::vector<std::string> pixels(const Picture& picture, int left, int top, int width, int height, Rgb lit, Rgb dark) {
  std::vector<std::string> rows;
  for (int y = top; y < top + height; ++y) {
    std::string row;
    for (int x = left; x < left + width; ++x) {
      const Rgb pixel = picture[static_cast<std::size_t>(y * Screen::width + x)];
      row.push_back(pixel == lit ? '#' : pixel == dark ? '.' : '?');
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(Notices, DrawnWhiteOnABlackBandAlongTheBottom) {
  constexpr Rgb green = 0x00AA00;
  auto picture = std::make_unique<Picture>();
  picture->fill(green);
  drawNotice("A", *picture);
  // One character: a band of three character cells, from x 144 to 167 and
  // y 191 to 199, with the glyph in the middle cell from y 192.
  const std::vector<std::string> band{
      "........................",  // the pixel row above the text
      "..........####..........",  //
      ".........##..##.........",  //
      ".........##..##.........",  //
      ".........######.........",  //
      ".........##..##.........",  //
      ".........##..##.........",  //
      ".........##..##.........",  //
      "........................",  // the glyph's row for descenders
  };
  EXPECT_EQ(pixels(*picture, 144, 191, 24, 9, 0xFFFFFF, 0x000000), band);
  // Nothing else changed.
  std::size_t changed = 0;
  for (const Rgb pixel : *picture) changed += pixel != green ? 1 : 0;
  EXPECT_EQ(changed, 24u * 9u);

  // Lines of a longer notice stand one above the other, each centred, the
  // band as wide as the widest; an empty notice draws nothing.
  picture->fill(green);
  drawNotice("", *picture);
  EXPECT_EQ(std::count(picture->begin(), picture->end(), green), Screen::width * Screen::height);
  drawNotice(std::string(38, 'x') + " AB", *picture);
  // The band of two lines from y 183, across the whole screen.
  std::vector<std::string> edge(18, ".");
  edge[0] = "?";
  EXPECT_EQ(pixels(*picture, 0, 182, 1, 18, 0xFFFFFF, 0x000000), edge);
  // "AB" centred below: 16 pixels from x 152, its first row at y 192.
  EXPECT_EQ(pixels(*picture, 150, 192, 20, 1, 0xFFFFFF, 0x000000), std::vector<std::string>{"....####...#####...."});
}

TEST(Notices, ToldForTwoSecondsAndHeldWhileAConditionHolds) {
  const Notices::Clock::time_point start{};
  Notices notices;
  EXPECT_EQ(notices.current(start), "");
  notices.tell("volume 80%", start);
  EXPECT_EQ(notices.current(start + 1900ms), "Volume 80%");  // a notice starts with a capital
  EXPECT_EQ(notices.current(start + 2s), "");
  // A later one takes the place of the one before.
  notices.tell("Saved varlok-0001.png", start);
  notices.tell("Sound off", start + 1s);
  EXPECT_EQ(notices.current(start + 2500ms), "Sound off");

  bool paused = true;
  notices.showWhile("Paused \u2014 any key", [&] { return paused; });
  EXPECT_EQ(notices.current(start + 2500ms), "Sound off");  // what was told shows over it
  EXPECT_EQ(notices.current(start + 3s), "Paused \u2014 any key");
  EXPECT_EQ(notices.current(start + 1h), "Paused \u2014 any key");
  paused = false;
  EXPECT_EQ(notices.current(start + 1h), "");
  paused = true;  // gone for good: a new pause shows it with a call of its own
  EXPECT_EQ(notices.current(start + 1h), "");
}

}  // namespace
}  // namespace varlok
