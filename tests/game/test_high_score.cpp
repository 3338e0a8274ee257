// The high-score file: the LBF number both ways, and the record in its block.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <limits>
#include <vector>

#include "game/high_score.hpp"
#include "support/failures.hpp"
#include "support/temp_dir.hpp"

namespace varlok {
namespace {

using Bytes = std::array<std::uint8_t, 4>;

float decode(Bytes b) { return decodeLbf(b); }

TEST(Lbf, ExamplesBothWays) {
  const std::vector<std::pair<float, Bytes>> table{
      {1.0f, {0x00, 0x00, 0x00, 0x81}},     {0.5f, {0x00, 0x00, 0x00, 0x80}},  {50000.0f, {0x00, 0x50, 0x43, 0x90}},
      {19430.0f, {0x00, 0xCC, 0x17, 0x8F}}, {-1.0f, {0x00, 0x00, 0x80, 0x81}}, {0.0f, {0x00, 0x00, 0x00, 0x00}},
  };
  for (const auto& [value, bytes] : table) {
    EXPECT_EQ(encodeLbf(value), bytes) << value;
    EXPECT_EQ(decode(bytes), value) << value;
  }
}

TEST(Lbf, ExponentZeroIsZeroWhateverTheRest) {
  for (const Bytes b : {Bytes{0xFF, 0xFF, 0xFF, 0x00}, Bytes{0x12, 0x34, 0x80, 0x00}}) EXPECT_EQ(decode(b), 0.0f);
}

TEST(Lbf, ExtremeExponents) {
  // Exponent 1: (1/2) x 2^-127 = 2^-128, a subnormal float, kept.
  EXPECT_EQ(decode({0, 0, 0, 1}), std::ldexp(1.0f, -128));
  EXPECT_GT(decode({0, 0, 0, 1}), 0.0f);
  // Exponent 2 with all mantissa bits: just under 2^-126, rounded to the
  // nearest float (its last bits fall off the subnormal).
  EXPECT_EQ(decode({0xFF, 0xFF, 0x7F, 2}), std::ldexp(1.0f, -126));
  // The largest: just under 2^127.
  EXPECT_EQ(decode({0xFF, 0xFF, 0x7F, 255}), std::ldexp(16777215.0f, 127 - 24));
  EXPECT_EQ(decode({0xFF, 0xFF, 0xFF, 255}), -std::ldexp(16777215.0f, 127 - 24));
}

TEST(Lbf, EveryNormalPatternRoundTrips) {
  // Every exponent from 3 up and a spread of mantissas and signs: the 24 bits
  // of a float hold an LBF mantissa exactly.
  for (int e = 3; e <= 255; ++e) {
    for (std::uint32_t m : {0u, 1u, 0x123456u, 0x7FFFFFu, 0x400000u}) {
      for (const int sign : {0, 0x80}) {
        const Bytes b{static_cast<std::uint8_t>(m), static_cast<std::uint8_t>(m >> 8),
                      static_cast<std::uint8_t>(sign | (m >> 16 & 0x7F)), static_cast<std::uint8_t>(e)};
        EXPECT_EQ(encodeLbf(decode(b)), b) << e << ' ' << m;
      }
    }
  }
}

TEST(Lbf, ScoresRoundTrip) {
  for (float score = 0.0f; score < 2'000'000.0f; score += 10.0f) ASSERT_EQ(decode(encodeLbf(score)), score);
}

struct HighScoreFile : ::testing::Test {
  test::TempDir dir;
  std::string path = dir.file("HISCORE");
  Machine machine;
  GameState state;

  void read() {
    machine.placeFile("HISCORE", path);
    readHighScore(machine, state);
  }
};

// The score as the new high score, written as game over writes it; false
// while another program holds the file.
bool writeHighScore(Machine& m, GameState& s) {
  takeHighScore(s);
  return storeHighScore(m, s);
}

TEST_F(HighScoreFile, MissingFileIsCreatedEmptyAndReadsZero) {
  read();
  EXPECT_EQ(state.highScore, 0.0f);
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

TEST_F(HighScoreFile, ShortFilesReadZero) {
  for (std::size_t size : {1u, 2u, 3u}) {
    test::writeBytes(path, std::vector<unsigned char>(size, 0x90));
    Machine m;
    m.placeFile("HISCORE", path);
    GameState s;
    readHighScore(m, s);
    EXPECT_EQ(s.highScore, 0.0f) << size;
  }
}

TEST_F(HighScoreFile, TwentyByteRecordIsReadAndRewrittenAsABlock) {
  std::vector<unsigned char> record{0x00, 0x50, 0x43, 0x90};
  record.resize(20, 'z');
  test::writeBytes(path, record);
  read();
  EXPECT_EQ(state.highScore, 50000.0f);

  state.score = 61230.0f;
  writeHighScore(machine, state);
  EXPECT_EQ(state.highScore, 61230.0f);
  const auto bytes = test::readBytes(path);
  ASSERT_EQ(bytes.size(), 128u);
  const auto lbf = encodeLbf(61230.0f);
  EXPECT_TRUE(std::equal(lbf.begin(), lbf.end(), bytes.begin()));
  for (std::size_t i = 4; i < 20; ++i) EXPECT_EQ(bytes[i], ' ') << i;
  for (std::size_t i = 20; i < 128; ++i) EXPECT_EQ(bytes[i], 0) << i;
}

TEST_F(HighScoreFile, BytesAfterTheRecordAndTheBlockAreKept) {
  std::vector<unsigned char> original(300);
  for (std::size_t i = 0; i < original.size(); ++i) original[i] = static_cast<unsigned char>(i * 7);
  // -1, so that 0 points beat it.
  original[2] = 0x80;
  original[3] = 0x81;
  test::writeBytes(path, original);
  read();
  state.score = 0.0f;
  writeHighScore(machine, state);
  const auto bytes = test::readBytes(path);
  ASSERT_EQ(bytes.size(), 300u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(bytes[i], 0);
  for (std::size_t i = 20; i < 300; ++i) EXPECT_EQ(bytes[i], original[i]) << i;
}

TEST_F(HighScoreFile, WrittenValueIsReadBackByTheNextRun) {
  read();
  state.score = 50000.0f;
  writeHighScore(machine, state);
  const auto bytes = test::readBytes(path);
  EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 4),
            (std::vector<unsigned char>{0x00, 0x50, 0x43, 0x90}));
  Machine next;
  next.placeFile("HISCORE", path);
  GameState later;
  readHighScore(next, later);
  EXPECT_EQ(later.highScore, 50000.0f);
}

// A write that fails part-way: 50 bytes go out, then the device fails; the
// writes after it (putting the old block back) go through.
long failingWrite(int fd, const void* data, unsigned long length, long offset) {
  static bool failed = false;
  if (failed) return ::pwrite(fd, data, length, static_cast<off_t>(offset));
  failed = true;
  ::pwrite(fd, data, 50, static_cast<off_t>(offset));
  errno = EIO;
  return -1;
}

TEST_F(HighScoreFile, AFailedWriteLeavesTheOldRecord) {
  std::vector<unsigned char> record(128, ' ');
  const unsigned char fiftyThousand[] = {0x00, 0x50, 0x43, 0x90};
  std::copy(std::begin(fiftyThousand), std::end(fiftyThousand), record.begin());
  test::writeBytes(path, record);
  const FileWriteSeam broken{systemFileWrites().reserve, failingWrite};
  machine.setFileWriteSeam(broken);
  read();
  state.score = 99990.0f;
  writeHighScore(machine, state);
  test::expectFailed(machine, deviceIoError);
  EXPECT_EQ(test::readBytes(path), record);
}

TEST_F(HighScoreFile, ADirectoryCannotBeOpened) {
  std::filesystem::create_directory(path);
  read();
  test::expectFailed(machine, tooManyFiles);
  EXPECT_EQ(machine.failure()->detail, path + ": Is a directory");
}

float storedScore(const std::string& path) {
  const auto bytes = test::readBytes(path);
  return decodeLbf(std::span<const std::uint8_t, 4>(bytes.data(), 4));
}

// Two copies of the game on one file, each started before the other's game
// over: the later write of a lower score leaves the higher one stored, though
// the copy that made it still shows its own score as the high score.
TEST_F(HighScoreFile, TwoCopiesSharingTheFileKeepTheHigherScore) {
  read();
  Machine other;
  other.placeFile("HISCORE", path);
  GameState otherState;
  readHighScore(other, otherState);

  otherState.score = 5000.0f;
  writeHighScore(other, otherState);
  state.score = 1000.0f;
  writeHighScore(machine, state);
  EXPECT_EQ(state.highScore, 1000.0f);
  EXPECT_EQ(storedScore(path), 5000.0f);

  // An equal score is written again, a higher one replaces it.
  state.score = 5000.0f;
  writeHighScore(machine, state);
  EXPECT_EQ(storedScore(path), 5000.0f);
  state.score = 7000.0f;
  writeHighScore(machine, state);
  EXPECT_EQ(storedScore(path), 7000.0f);
  EXPECT_EQ(std::filesystem::file_size(path), 128u);
}

// While another program holds the file's lock the write does nothing and
// takes no game time, however long; it goes through once the lock is free.
TEST_F(HighScoreFile, AWriteIsTriedAgainWhileAnotherProgramHoldsTheLock) {
  read();
  const int other = open(path.c_str(), O_RDWR);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_EX), 0);
  state.score = 3000.0f;
  const GameTime before = machine.now();
  for (int attempt = 0; attempt < 3; ++attempt) EXPECT_FALSE(writeHighScore(machine, state));
  EXPECT_EQ(machine.now(), before);
  EXPECT_TRUE(machine.running());
  EXPECT_EQ(std::filesystem::file_size(path), 0u) << "written while the other program held the lock";
  flock(other, LOCK_UN);
  close(other);
  EXPECT_TRUE(writeHighScore(machine, state));
  EXPECT_EQ(storedScore(path), 3000.0f);
}

}  // namespace
}  // namespace varlok
