#pragma once
// Where the 320x200 screen goes in the window: at the 4:3 shape of the
// monitor it was made for (each pixel 1.2 times as tall as wide), as large as
// the window allows, centred, with black bars where the shapes differ.
namespace varlok {

struct Area {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Area&) const = default;
};

// `width` x `height`: the window's drawable size in pixels.
Area shownArea(int width, int height);

}  // namespace varlok
