/*
 * Plays tunes through WavWriter into a temporary file, then parses the raw bytes and checks
 * header, pitch, note lengths and samples. A tune goes from playTuneText into a Speaker's queue,
 * comes out frame by frame as tone segments and goes on to the writer, which is closed before the
 * file is read. Further tests cover a file too long for 32-bit sizes and a device that refuses
 * writes.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/files/wav_writer.hpp"
#include "host/present/square_wave.hpp"
#include "platform/speaker.hpp"
#include "platform/tune.hpp"
#include "support/temp_dir.hpp"

namespace varlok {
namespace {

class WavWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd_, 0);
  }
  void TearDown() override { close(fd_); }

  std::vector<unsigned char> fileBytes() const { return test::readBytes(path_); }

  // Declared before path_, since members are initialised in declaration order and path_ is made
  // from it.
  test::TempDir folder_;
  std::string path_ = folder_.file("sound.wav");
  int fd_ = -1;
};

// Builds the number from its last byte down: 44 AC 00 00 gives 0xAC44, which is 44100. The caller
// keeps at + size within the bytes.
std::uint64_t littleEndian(const std::vector<unsigned char>& bytes, std::size_t at, int size) {
  std::uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

// Where a chunk's contents start, after its name and 32-bit size.
std::size_t chunkAt(const std::vector<unsigned char>& bytes, const std::string& name) {
  // Starts after "RIFF", the size and "WAVE", then steps over each chunk's 8-byte head and its
  // contents. A name not found gives bytes.size().
  for (std::size_t at = 12; at + 8 <= bytes.size(); at += 8 + littleEndian(bytes, at + 4, 4)) {
    if (std::string(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at) + 4) == name) {
      return at + 8;
    }
  }
  return bytes.size();
}

std::vector<std::int16_t> samplesOf(const std::vector<unsigned char>& bytes) {
  std::vector<std::int16_t> samples;
  // Reads to the end of the file, not by the chunk's size, so data has to be the last chunk.
  for (std::size_t at = chunkAt(bytes, "data"); at + 1 < bytes.size(); at += 2) {
    samples.push_back(static_cast<std::int16_t>(littleEndian(bytes, at, 2)));
  }
  return samples;
}

int zeroCrossings(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to) {
  int crossings = 0;
  int sign = 0;
  for (std::size_t i = from; i < to; ++i) {
    const int now = (samples[i] > 0) - (samples[i] < 0);
    // A zero sample leaves the sign as it was: 5, 0, -5 counts once and 5, 0, 5 not at all.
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
  // The end of the last frame taken, which can lie after the end of the tune itself.
  return frameBoundary(frame);
}

TEST_F(WavWriterTest, AKnownTuneHasItsNotesAtTheirFrequenciesAndLengths) {
  WavWriter wav(fd_);
  // T60 L4: 139776 / 240 = 582 units, 509 of tone and 72 of silence.
  const GameTime end = playIntoWav("MB T60 O2 A O4 C E", wav);
  wav.close();

  const std::vector<unsigned char> bytes = fileBytes();
  ASSERT_GE(bytes.size(), 44u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
  EXPECT_EQ(littleEndian(bytes, 4, 4), bytes.size() - 8);
  EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 12), "WAVE");
  const std::size_t format = chunkAt(bytes, "fmt ");
  ASSERT_LT(format, bytes.size());
  EXPECT_EQ(littleEndian(bytes, format + 2, 2), 1u);  // mono
  EXPECT_EQ(littleEndian(bytes, format + 4, 4), 44'100u);
  EXPECT_EQ(littleEndian(bytes, format + 14, 2), 16u);
  const std::size_t data = chunkAt(bytes, "data");
  ASSERT_LT(data, bytes.size());
  EXPECT_EQ(littleEndian(bytes, data - 4, 4), bytes.size() - data);

  const std::vector<std::int16_t> samples = samplesOf(bytes);
  // Rounds up to the first sample at or after t: 0 gives 0, and timerHz, one second, gives 44100.
  const auto sampleAt = [](GameTime t) { return static_cast<std::size_t>((t * 44'100 + timerHz - 1) / timerHz); };
  EXPECT_EQ(samples.size(), sampleAt(end));
  const GameTime note = (509 + 72) * speakerUnit;
  const GameTime tone = 509 * speakerUnit;
  const int notes[] = {440, 1047, 1319};
  for (int i = 0; i < 3; ++i) {
    const GameTime start = i * note;
    const double seconds = static_cast<double>(tone) / timerHz;
    // A square wave crosses zero twice a period, so 440 Hz would give 880 crossings in a full
    // second; the tolerance covers cut periods at the ends.
    EXPECT_NEAR(zeroCrossings(samples, sampleAt(start), sampleAt(start + tone)), 2 * notes[i] * seconds, 3) << notes[i];
    // Its silence is silent once the tone has faded.
    EXPECT_EQ(zeroCrossings(samples, sampleAt(start + tone) + 100, sampleAt(start + note)), 0) << notes[i];
  }

  // The samples are the square wave's, as it renders them for the window.
  Speaker speaker;
  MusicState music;
  playTuneText("MB T60 O2 A O4 C E", music, [&speaker](const SoundEntry& entry) { speaker.queue(0, entry); });
  std::vector<ToneSegment> sounded;
  speaker.takeSounded(end, sounded);
  std::vector<std::int16_t> rendered;
  // Rendered in one call, while the writer got the tune frame by frame, so equality also shows
  // that frame edges leave no seam.
  SquareWave(soundRate).render(sounded, 0, end, rendered);
  EXPECT_EQ(samples, rendered);
}

TEST_F(WavWriterTest, AFilePastFourGibibytesIsRF64) {
  WavWriter wav(fd_);
  playIntoWav("MB L64 C", wav);
  // As if thirteen and a half hours had been written before: a file past
  // 4 GiB, sparse, so that nothing is written to the disk.
  constexpr std::int64_t large = 5LL << 30;
  ASSERT_EQ(ftruncate(fd_, large), 0);
  // ftruncate lengthens the file but leaves the offset where it was, so the offset is moved to the
  // new end as well.
  ASSERT_EQ(lseek(fd_, large, SEEK_SET), large);
  wav.close();

  std::vector<unsigned char> header(128);
  ASSERT_EQ(pread(fd_, header.data(), header.size(), 0), 128);
  EXPECT_EQ(std::string(header.begin(), header.begin() + 4), "RF64");
  EXPECT_EQ(littleEndian(header, 4, 4), 0xFFFF'FFFFu);  // the size is in ds64
  EXPECT_EQ(std::string(header.begin() + 8, header.begin() + 16), "WAVEds64");
  EXPECT_EQ(littleEndian(header, 20, 8), static_cast<std::uint64_t>(large - 8));
}

TEST_F(WavWriterTest, AFailedWriteGivesTheSystemsReason) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  try {
    // The constructor itself has to throw, because writes to /dev/full fail with ENOSPC; reaching
    // the next line is the failure.
    WavWriter wav(full);
    ADD_FAILURE() << "a header was written to /dev/full";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "No space left on device");
  }
  close(full);
}

}  // namespace
}  // namespace varlok
