/*
 * Corrects the audio queue by changing silences in new samples before they join it. The bounds
 * come from the device's block size. A queue outside them is steered towards the target, both ways
 * from one scan for runs of zeros.
 */
#include "host/present/sound_lead.hpp"

#include <algorithm>
#include <iterator>

namespace varlok {
namespace {

struct Silence {
  std::size_t start = 0;
  std::size_t length = 0;
};

std::vector<Silence> silences(const std::vector<std::int16_t>& samples) {
  std::vector<Silence> found;
  std::size_t i = 0;
  while (i < samples.size()) {
    if (samples[i] != 0) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < samples.size() && samples[i] == 0) ++i;
    if (i - start >= shortestSilence) found.push_back({start, i - start});
  }
  return found;
}

void lengthen(std::vector<std::int16_t>& samples, std::size_t count) {
  const std::vector<Silence> found = silences(samples);
  // The middle keeps zeros on both sides of the insertion; with no silence, index 0 puts them in
  // front.
  const std::size_t at = found.empty() ? 0 : found.front().start + found.front().length / 2;
  samples.insert(samples.begin() + static_cast<std::ptrdiff_t>(at), count, 0);
}

void shorten(std::vector<std::int16_t>& samples, std::size_t count) {
  // From the last silence back, so the positions of earlier ones hold; each
  // keeps the shortest length that still counts as silence.
  const std::vector<Silence> found = silences(samples);
  for (auto silence = found.rbegin(); silence != found.rend() && count > 0; ++silence) {
    // Cannot wrap below zero, as the scan returns no run under shortestSilence. A run of 40 with
    // count 30 loses 24, and the other 6 come from earlier runs, if there are any.
    const std::size_t cut = std::min(count, silence->length - shortestSilence);
    const auto from = samples.begin() + static_cast<std::ptrdiff_t>(silence->start + shortestSilence / 2);
    samples.erase(from, from + static_cast<std::ptrdiff_t>(cut));
    count -= cut;
  }
}

}  // namespace

Lead leadFor(std::size_t deviceSamples) {
  // Blocks of 441 samples give 441, 1323 and 1543.
  return {.low = deviceSamples, .target = 3 * deviceSamples, .high = 7 * deviceSamples / 2};
}

void keepLead(std::vector<std::int16_t>& samples, std::size_t queued, const Lead& lead) {
  if (queued < lead.low) {
    lengthen(samples, lead.target - queued);
  } else if (queued > lead.high) {
    shorten(samples, queued - lead.target);
  }
}

}  // namespace varlok
