#pragma once
// The sound queued ahead of the audio device. Each frame hands over the
// samples of its stretch of game time; the device plays them on its own
// clock, which never quite agrees with the host's. So the lead (what is
// queued when the next frame's samples arrive) wanders: too little and the
// device runs dry (a gap, a click), too much and the sound lags the picture.
//
// It is steered back only inside silences, which are made a little longer
// or shorter: a tone is never cut or shifted within itself, and the game's
// notes are separated by silence often enough. Only when the device is about
// to run dry and the new samples hold no silence does the silence go in front
// of them, where the device would otherwise have made its own gap.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace varlok {

struct Lead {
  std::size_t low = 0;     // below this the device is about to run dry
  std::size_t target = 0;  // what a correction steers to
  std::size_t high = 0;    // above this the sound lags needlessly
};

// The bounds for a device that takes `deviceSamples` at a time: at least one
// such block always waiting, three in the normal course, and a correction
// once there are three and a half (with 10 ms blocks, and the one the device
// holds, the sound trails the picture by some 40 ms).
Lead leadFor(std::size_t deviceSamples);

// A run of zero samples at least this long is a silence: a tone crosses zero
// in single samples, and its first and last few may round to zero as it fades
// in and out. The short silence between two notes is some 30 samples.
inline constexpr std::size_t shortestSilence = 16;

// Adjusts the new samples, about to be queued behind `queued` samples.
void keepLead(std::vector<std::int16_t>& samples, std::size_t queued, const Lead& lead);

}  // namespace varlok
