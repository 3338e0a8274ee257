#pragma once
// The 320x200 screen at the 4:3 shape of the monitor it was made for (each
// pixel 1.2 times as tall as wide), as large as an output of any size allows,
// centred, with black bars where the shapes differ, and sharp: every output
// pixel shows the one screen pixel under its centre. The window and the video
// writer both show the screen through here.
#include <span>

#include "host/present/colours.hpp"

namespace varlok {

struct Area {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Area&) const = default;
};

// Where the screen goes in an output of `width` x `height` pixels.
Area shownArea(int width, int height);

// The picture scaled into a `width` x `height` frame, row by row, bars black.
void scalePicture(const Picture& picture, int width, int height, std::span<Rgb> frame);

}  // namespace varlok
