#pragma once
// The screen as an agent observes it: the colours as shown (RGB), their
// grey levels, or the machine's own colour numbers; at the screen's 200x320
// or smaller, each pixel of a smaller picture the average of the screen's
// pixels under it, in proportion to how much of each it covers.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/machine.hpp"
#include "platform/screen.hpp"

namespace varlok {

enum class ScreenKind : unsigned char {
  rgb,        // height x width x 3: the colours as the window shows them
  grayscale,  // height x width: 0.299 R + 0.587 G + 0.114 B of each colour, rounded
  palette,    // height x width: the colour numbers, 0-3 on the graphics screen
};

// What each colour number shows as, channel by channel.
using ColourChannels = std::array<std::array<std::uint8_t, 3>, 16>;

class ScreenObservation {
 public:
  // Throws std::invalid_argument for a size outside 1-200 x 1-320, and for
  // colour numbers at another size: numbers have no average.
  ScreenObservation(ScreenKind kind, int height = Screen::height, int width = Screen::width);

  ScreenKind kind() const { return kind_; }
  int height() const { return height_; }
  int width() const { return width_; }
  // The bytes of one observation.
  std::size_t size() const { return static_cast<std::size_t>(height_ * width_) * (kind_ == ScreenKind::rgb ? 3 : 1); }

  // The screen as it stands; `out` holds size() bytes, row by row.
  void observe(const Machine& machine, std::span<std::uint8_t> out) const;

 private:
  // The screen's pixels under each pixel of the picture along one axis,
  // each with the length of it covered: in units where a pixel of the
  // screen is as long as the picture is in pixels, and one of the picture as
  // long as the screen is, so that the lengths are whole and add up to the
  // screen's size. Every pixel has as many as the one with most (the others
  // padded with lengths of 0), so that the sums run without a branch.
  struct Covers {
    std::size_t each = 0;            // screen pixels a picture pixel
    std::vector<std::size_t> first;  // by pixel of the picture
    std::vector<std::uint32_t> lengths;
  };
  static Covers covers(int screenSize, int pictureSize);
  void average(std::span<const std::uint8_t> numbers, bool fourColours, const ColourChannels& channels,
               std::uint8_t* out) const;

  ScreenKind kind_;
  int height_;
  int width_;
  Covers rows_;
  Covers columns_;
};

// The picture as the window shows it, at the 4:3 shape of the monitor the
// screen was made for, scaled sharp into `width` x `height` (black bars
// where the shapes differ): RGB bytes, row by row.
void renderShown(const Machine& machine, int width, int height, std::span<std::uint8_t> out);

}  // namespace varlok
