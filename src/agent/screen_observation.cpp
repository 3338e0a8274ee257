#include "agent/screen_observation.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "host/present/colours.hpp"
#include "host/present/scaler.hpp"

namespace varlok {
namespace {

constexpr std::size_t screenPixels = Screen::width * Screen::height;

ColourChannels channelsOf(const std::array<Rgb, 16>& shown, ScreenKind kind) {
  ColourChannels channels{};
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const unsigned r = shown[i] >> 16 & 0xFF;
    const unsigned g = shown[i] >> 8 & 0xFF;
    const unsigned b = shown[i] & 0xFF;
    if (kind == ScreenKind::rgb) {
      channels[i] = {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)};
    } else if (kind == ScreenKind::grayscale) {
      channels[i][0] = static_cast<std::uint8_t>(std::lround(0.299 * r + 0.587 * g + 0.114 * b));
    } else {
      channels[i][0] = static_cast<std::uint8_t>(i);
    }
  }
  return channels;
}

}  // namespace

ScreenObservation::ScreenObservation(ScreenKind kind, int height, int width)
    : kind_(kind), height_(height), width_(width) {
  if (height < 1 || height > Screen::height || width < 1 || width > Screen::width) {
    throw std::invalid_argument("a screen of " + std::to_string(height) + "x" + std::to_string(width) +
                                ": from 1x1 to the screen's 200x320");
  }
  const bool resized = height != Screen::height || width != Screen::width;
  if (kind == ScreenKind::palette && resized) {
    throw std::invalid_argument("colour numbers have no average: the palette is seen at 200x320 only");
  }
  if (resized) {
    rows_ = covers(Screen::height, height);
    columns_ = covers(Screen::width, width);
  }
}

ScreenObservation::Covers ScreenObservation::covers(int screenSize, int pictureSize) {
  std::vector<std::pair<int, std::vector<std::uint32_t>>> under(static_cast<std::size_t>(pictureSize));
  Covers all;
  for (int p = 0; p < pictureSize; ++p) {
    // Pixel p of the picture spans [p * screenSize, (p + 1) * screenSize);
    // pixel s of the screen [s * pictureSize, (s + 1) * pictureSize).
    const int begin = p * screenSize;
    const int end = begin + screenSize;
    auto& [first, lengths] = under[static_cast<std::size_t>(p)];
    first = begin / pictureSize;
    for (int s = first; s * pictureSize < end; ++s) {
      lengths.push_back(
          static_cast<std::uint32_t>(std::min((s + 1) * pictureSize, end) - std::max(s * pictureSize, begin)));
    }
    all.each = std::max(all.each, lengths.size());
  }
  for (auto& [first, lengths] : under) {
    // Padded after, or before as far as padding after would run off the
    // screen (never further than the padding there is).
    const auto start = static_cast<std::size_t>(first);
    const std::size_t pad = all.each - lengths.size();
    const std::size_t size = static_cast<std::size_t>(screenSize);
    const std::size_t before = start + all.each > size ? start + all.each - size : 0;
    all.first.push_back(start - before);
    all.lengths.insert(all.lengths.end(), before, 0);
    all.lengths.insert(all.lengths.end(), lengths.begin(), lengths.end());
    all.lengths.insert(all.lengths.end(), pad - before, 0);
  }
  return all;
}

namespace {

// The colours of the numbers at full size: a table lookup a pixel.
template <std::size_t depth>
void paint(std::span<const std::uint8_t> numbers, const ColourChannels& channels, std::uint8_t* to) {
  for (const std::uint8_t number : numbers) {
    const auto& colour = channels[number & 15];
    for (std::size_t c = 0; c < depth; ++c) *to++ = colour[c];
  }
}

// One channel of the colours of the numbers. On the graphics screen each
// pixel chooses among four, which the compiler does for many pixels at once
// (a table lookup a pixel costs several times as much).
void paintChannel(std::span<const std::uint8_t> numbers, bool fourColours, const ColourChannels& channels,
                  std::size_t c, std::uint8_t* to) {
  if (!fourColours) {
    for (const std::uint8_t number : numbers) *to++ = channels[number & 15][c];
    return;
  }
  const std::uint8_t first = channels[0][c];
  const std::uint8_t second = channels[1][c];
  const std::uint8_t third = channels[2][c];
  const std::uint8_t fourth = channels[3][c];
  for (const std::uint8_t number : numbers) {
    std::uint8_t colour = number == 1 ? second : first;
    colour = number == 2 ? third : colour;
    *to++ = number == 3 ? fourth : colour;
  }
}

}  // namespace

void ScreenObservation::average(std::span<const std::uint8_t> numbers, bool fourColours, const ColourChannels& channels,
                                std::uint8_t* out) const {
  // Each channel on its own: the screen's rows in that channel, then down
  // the rows, a whole row of the screen at a time (many lanes at once), then
  // across. Down, the lengths of a pixel add up to 200, so a sum of 255s
  // fits 16 bits; across they add up to 320, and no sum passes 255 x 64000.
  const std::size_t depth = kind_ == ScreenKind::rgb ? 3 : 1;
  constexpr std::uint32_t whole = Screen::width * Screen::height;
  std::vector<std::uint8_t> channel(screenPixels);
  std::vector<std::uint16_t> down(Screen::width);
  for (std::size_t c = 0; c < depth; ++c) {
    paintChannel(numbers, fourColours, channels, c, channel.data());
    std::uint8_t* to = out + c;
    const std::uint32_t* downLengths = rows_.lengths.data();
    for (const std::size_t firstRow : rows_.first) {
      std::fill(down.begin(), down.end(), 0);
      for (std::size_t k = 0; k < rows_.each; ++k) {
        const std::uint8_t* from = channel.data() + (firstRow + k) * Screen::width;
        const auto length = static_cast<std::uint16_t>(*downLengths++);
        for (std::size_t x = 0; x < Screen::width; ++x) {
          down[x] = static_cast<std::uint16_t>(down[x] + from[x] * length);
        }
      }
      const std::uint32_t* acrossLengths = columns_.lengths.data();
      for (const std::size_t firstColumn : columns_.first) {
        const std::uint16_t* from = down.data() + firstColumn;
        std::uint32_t sum = whole / 2;
        for (std::size_t k = 0; k < columns_.each; ++k) sum += from[k] * acrossLengths[k];
        acrossLengths += columns_.each;
        *to = static_cast<std::uint8_t>(sum / whole);
        to += depth;
      }
    }
  }
}

void ScreenObservation::observe(const Machine& machine, std::span<std::uint8_t> out) const {
  if (out.size() != size()) throw std::invalid_argument("a screen observation of the wrong size");
  const Screen& screen = machine.screen();
  // During play the screen is the graphics screen, whose numbers are kept
  // as they show; the text screen is drawn first.
  std::unique_ptr<std::array<std::uint8_t, screenPixels>> drawn;
  std::span<const std::uint8_t> numbers = screen.pixels();
  if (screen.mode() != ScreenMode::graphics) {
    drawn = std::make_unique<std::array<std::uint8_t, screenPixels>>();
    screen.render(*drawn, blinkOn(machine.now()));
    numbers = *drawn;
  }
  if (kind_ == ScreenKind::palette) {
    std::copy(numbers.begin(), numbers.end(), out.begin());
    return;
  }
  const ColourChannels channels = channelsOf(shownColours(screen), kind_);
  const bool fourColours = screen.mode() == ScreenMode::graphics;
  if (!rows_.first.empty()) {
    average(numbers, fourColours, channels, out.data());
  } else if (kind_ == ScreenKind::rgb) {
    paint<3>(numbers, channels, out.data());
  } else {
    paintChannel(numbers, fourColours, channels, 0, out.data());
  }
}

void renderShown(const Machine& machine, int width, int height, std::span<std::uint8_t> out) {
  if (width < 1 || height < 1 || out.size() != static_cast<std::size_t>(width * height) * 3) {
    throw std::invalid_argument("a picture of the wrong size");
  }
  const auto picture = std::make_unique<Picture>();
  renderPicture(machine.screen(), blinkOn(machine.now()), *picture);
  std::vector<Rgb> frame(static_cast<std::size_t>(width * height));
  scalePicture(*picture, width, height, frame);
  std::uint8_t* to = out.data();
  for (const Rgb colour : frame) {
    *to++ = static_cast<std::uint8_t>(colour >> 16);
    *to++ = static_cast<std::uint8_t>(colour >> 8);
    *to++ = static_cast<std::uint8_t>(colour);
  }
}

}  // namespace varlok
