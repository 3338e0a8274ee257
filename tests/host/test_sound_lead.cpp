// Steering the sound queued ahead of the device through silences only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "host/present/sound_lead.hpp"

namespace varlok {
namespace {

using Samples = std::vector<std::int16_t>;

// `tone` samples of a tone, `silence` of silence, `tone` again.
Samples toneSilenceTone(std::size_t tone, std::size_t silence) {
  Samples samples;
  for (std::size_t i = 0; i < tone; ++i) samples.push_back(static_cast<std::int16_t>(i % 2 == 0 ? 1000 : -1000));
  samples.insert(samples.end(), silence, 0);
  for (std::size_t i = 0; i < tone; ++i) samples.push_back(static_cast<std::int16_t>(i % 2 == 0 ? 2000 : -2000));
  return samples;
}

// The samples with every silence taken out: what must never change.
Samples tones(const Samples& samples) {
  Samples kept;
  std::copy_if(samples.begin(), samples.end(), std::back_inserter(kept), [](std::int16_t s) { return s != 0; });
  return kept;
}

const Lead lead = leadFor(441);

TEST(SoundLead, WithinBoundsNothingChanges) {
  Samples samples = toneSilenceTone(300, 200);
  const Samples before = samples;
  keepLead(samples, lead.low, lead);
  keepLead(samples, lead.high, lead);
  EXPECT_EQ(samples, before);
}

TEST(SoundLead, RunningDryLengthensASilence) {
  Samples samples = toneSilenceTone(300, 200);
  keepLead(samples, 100, lead);
  EXPECT_EQ(samples.size(), 800 + lead.target - 100);
  // Both tones whole, the silence between them longer.
  const Samples before = toneSilenceTone(300, 200);
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + 400, samples.begin()));
  EXPECT_TRUE(std::equal(before.end() - 400, before.end(), samples.end() - 400));
}

TEST(SoundLead, RunningDryWithoutSilencePutsItInFront) {
  Samples samples = toneSilenceTone(300, 10);  // a zero crossing is no silence
  keepLead(samples, 0, lead);
  ASSERT_EQ(samples.size(), 610 + lead.target);
  EXPECT_TRUE(std::all_of(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(lead.target),
                          [](std::int16_t s) { return s == 0; }));
}

TEST(SoundLead, TooMuchQueuedShortensSilencesOnly) {
  Samples samples = toneSilenceTone(300, 1000);
  keepLead(samples, lead.target + 5000, lead);
  // As much as a silence can give while it stays a silence; tones untouched.
  EXPECT_EQ(samples.size(), 600 + shortestSilence);
  EXPECT_EQ(tones(samples), tones(toneSilenceTone(300, 1000)));

  Samples some = toneSilenceTone(300, 2000);
  keepLead(some, lead.high + 1, lead);
  EXPECT_EQ(some.size(), 2600 - (lead.high + 1 - lead.target));

  Samples none = toneSilenceTone(300, 0);
  keepLead(none, lead.high + 1, lead);
  EXPECT_EQ(none, toneSilenceTone(300, 0));
}

}  // namespace
}  // namespace varlok
