#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/wav_writer.hpp"
#include "platform/speaker.hpp"
#include "platform/tune.hpp"
#include "support/temp_dir.hpp"

namespace varlok {
namespace {

class WavWriterTest : public ::testing::Test {
 protected:
  std::vector<unsigned char> fileBytes() const { return test::readBytes(path_); }

  test::TempDir folder_;
  std::string path_ = folder_.file("sound.wav");
};

std::uint32_t littleEndian(const std::vector<unsigned char>& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

std::vector<std::int16_t> samplesOf(const std::vector<unsigned char>& bytes) {
  std::vector<std::int16_t> samples;
  for (std::size_t at = 44; at + 1 < bytes.size(); at += 2) {
    samples.push_back(static_cast<std::int16_t>(littleEndian(bytes, at, 2)));
  }
  return samples;
}

int zeroCrossings(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to) {
  int crossings = 0;
  int sign = 0;
  for (std::size_t i = from; i < to; ++i) {
    const int now = (samples[i] > 0) - (samples[i] < 0);
    if (now != 0 && sign != 0 && now != sign) ++crossings;
    if (now != 0) sign = now;
  }
  return crossings;
}

// Plays a tune through the speaker in background mode and hands the writer
// what sounded, frame by frame, as the machine does.
GameTime playIntoWav(std::string_view tune, WavWriter& wav) {
  Speaker speaker;
  MusicState music;
  playTuneText(tune, music, [&speaker](const SoundEntry& entry) { speaker.queue(0, entry); });
  std::vector<ToneSegment> sounded;
  std::int64_t frame = 0;
  while (speaker.queued(frameBoundary(frame)) > 0) {
    ++frame;
    sounded.clear();
    speaker.takeSounded(frameBoundary(frame), sounded);
    wav.add(sounded, frameBoundary(frame));
  }
  return frameBoundary(frame);
}

TEST_F(WavWriterTest, AKnownTuneHasItsNotesAtTheirFrequenciesAndLengths) {
  WavWriter wav(path_);
  // T60 L4: 139776 / 240 = 582 units, 509 of tone and 72 of silence.
  const GameTime end = playIntoWav("MB T60 O2 A O4 C E", wav);
  wav.close();

  const std::vector<unsigned char> bytes = fileBytes();
  ASSERT_GE(bytes.size(), 44u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
  EXPECT_EQ(littleEndian(bytes, 4, 4), bytes.size() - 8);
  EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(littleEndian(bytes, 20, 2), 1u);  // PCM
  EXPECT_EQ(littleEndian(bytes, 22, 2), 1u);  // mono
  EXPECT_EQ(littleEndian(bytes, 24, 4), 44'100u);
  EXPECT_EQ(littleEndian(bytes, 34, 2), 16u);
  EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
  EXPECT_EQ(littleEndian(bytes, 40, 4), bytes.size() - 44);

  const std::vector<std::int16_t> samples = samplesOf(bytes);
  const auto sampleAt = [](GameTime t) { return static_cast<std::size_t>((t * 44'100 + timerHz - 1) / timerHz); };
  EXPECT_EQ(samples.size(), sampleAt(end));
  const GameTime note = (509 + 72) * speakerUnit;
  const GameTime tone = 509 * speakerUnit;
  const int notes[] = {440, 1047, 1319};
  for (int i = 0; i < 3; ++i) {
    const GameTime start = i * note;
    const double seconds = static_cast<double>(tone) / timerHz;
    EXPECT_NEAR(zeroCrossings(samples, sampleAt(start), sampleAt(start + tone)), 2 * notes[i] * seconds, 3) << notes[i];
    // Its silence is silent once the tone has faded.
    EXPECT_EQ(zeroCrossings(samples, sampleAt(start + tone) + 100, sampleAt(start + note)), 0) << notes[i];
  }
}

TEST_F(WavWriterTest, AWriterLeftWithoutClosingStillLeavesAWholeFile) {
  {
    WavWriter wav(path_);
    playIntoWav("MB L64 C", wav);
  }
  const std::vector<unsigned char> bytes = fileBytes();
  ASSERT_GT(bytes.size(), 44u);
  EXPECT_EQ(littleEndian(bytes, 40, 4), bytes.size() - 44);
}

TEST_F(WavWriterTest, AFileThatCannotBeMadeIsReportedInOneLine) {
  const std::string path = folder_.file("missing/sound.wav");
  try {
    WavWriter wav(path);
    ADD_FAILURE() << "made " << path;
  } catch (const std::runtime_error& error) {
    const std::string message = error.what();
    EXPECT_EQ(message.rfind(path + ": ", 0), 0u) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos);
  }
}

}  // namespace
}  // namespace varlok
