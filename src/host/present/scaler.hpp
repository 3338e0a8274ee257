#pragma once
// The 320x200 screen at the 4:3 shape of the monitor it was made for (each
// pixel 1.2 times as tall as wide), as large as an output of any size allows,
// centred, with black bars where the shapes differ, and sharp: every output
// pixel shows the one screen pixel under its centre. The window, its
// screenshots and the video writer all show the screen through here.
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

// How the screen fills an output.
enum class Scaling {
  // As large as fits at the 4:3 shape; screen pixels of an output that is no
  // whole multiple of the screen differ by one output pixel in size.
  fit,
  // Every screen pixel the same whole number of output pixels across and
  // down: the height the largest multiple of 200 that fits, the width the
  // multiple of 320 nearest to 4:3 of that height (halves up), as large as
  // fits whole. An output smaller than the screen is filled as by fit.
  integer,
};

// Where the screen goes in an output of `width` x `height` pixels.
Area shownArea(int width, int height, Scaling scaling = Scaling::fit);

// The picture scaled into a `width` x `height` frame, row by row, bars black.
void scalePicture(const Picture& picture, int width, int height, std::span<Rgb> frame);

}  // namespace varlok
