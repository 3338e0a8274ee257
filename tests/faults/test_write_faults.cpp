// The high-score file when the disk, the device or the file itself fails the
// game: the run ends with the machine's message and the file keeps the record
// it held.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "game_run.hpp"
#include "platform/record_file.hpp"
#include "support/temp_dir.hpp"

namespace varlok::faults {
namespace {

namespace fs = std::filesystem;

// -1 (sign bit set, exponent 129): even the idle game's 0 points beat it, so
// its game over writes. The other bytes are not what the game writes, so any
// change shows.
std::vector<std::uint8_t> oldFile(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  const std::vector<std::uint8_t> record = {0x00, 0x00, 0x80, 0x81};
  std::copy(record.begin(), record.begin() + static_cast<long>(std::min(size, record.size())), bytes.begin());
  return bytes;
}

// What game over writes for 0 points: four zero bytes and sixteen blanks.
const std::vector<std::uint8_t> zeroRecord = {0,   0,   0,   0,   ' ', ' ', ' ', ' ', ' ', ' ',
                                              ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

std::int64_t justAfterGameOver() { return idleGameOverPoll + 10; }

TEST(HighScoreWrite, ReplacesTheRecordInPlaceWhateverTheFilesLength) {
  struct Case {
    std::size_t size;
    float read;  // the high score the title reads
    std::size_t sizeAfter;
  };
  // A file of 1 byte has no exponent byte and reads as 0; a new block is 128
  // bytes; bytes after the record are kept, those after the block untouched.
  for (const Case c :
       {Case{1, 0.0f, 128}, Case{20, -1.0f, 128}, Case{300, -1.0f, 300}, Case{10'000'000, -1.0f, 10'000'000}}) {
    SCOPED_TRACE(c.size);
    test::TempDir folder;
    const fs::path hiscore = folder.path() / "HISCORE";
    const auto before = oldFile(c.size);
    test::writeBytes(hiscore, before);

    const auto run = runGame(hiscore, idleGame(), justAfterGameOver());
    EXPECT_EQ(run->why(), "maxPolls");

    const auto after = test::readBytes(hiscore);
    ASSERT_EQ(after.size(), c.sizeAfter);
    EXPECT_TRUE(std::equal(zeroRecord.begin(), zeroRecord.end(), after.begin()));
    for (std::size_t i = 20; i < after.size(); ++i) {
      if (after[i] != (i < before.size() ? before[i] : 0)) {
        ADD_FAILURE() << "byte " << i << " changed";
        break;
      }
    }
    EXPECT_EQ(run->state().highScore, 0.0f);
  }
}

int noRoom(int, long, long) { return ENOSPC; }
int roomAsUsual(int fd, long offset, long length) { return systemFileWrites().reserve(fd, offset, length); }

// The first ten bytes of the block reach the file before the write stops.
long tornShort(int fd, const void* data, unsigned long, long offset) { return pwrite(fd, data, 10, offset); }
long tornThenFails(int fd, const void* data, unsigned long, long offset) {
  static_cast<void>(pwrite(fd, data, 10, offset));
  errno = EIO;
  return -1;
}
long writeAsUsual(int fd, const void* data, unsigned long length, long offset) {
  return systemFileWrites().writeAt(fd, data, length, offset);
}

TEST(HighScoreWrite, AFailedWriteEndsTheRunAndLeavesTheOldRecord) {
  struct Case {
    const char* what;
    FileWriteSeam seam;
    std::size_t size;
    const char* message;
  };
  const Case cases[] = {
      {"no room on the disk", {noRoom, writeAsUsual}, 300, "Disk full"},
      {"a short write", {roomAsUsual, tornShort}, 300, "Disk full"},
      {"a torn failed write", {roomAsUsual, tornThenFails}, 300, "Device I/O Error"},
      // The torn bytes lay beyond the end of this file: it is cut back.
      {"a torn failed write past the end", {roomAsUsual, tornThenFails}, 1, "Device I/O Error"},
      {"a short write in a long file", {roomAsUsual, tornShort}, 10'000'000, "Disk full"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir folder;
    const fs::path hiscore = folder.path() / "HISCORE";
    const auto before = oldFile(c.size);
    test::writeBytes(hiscore, before);

    const auto run = runGame(hiscore, idleGame(), justAfterGameOver(), &c.seam);
    EXPECT_EQ(run->why(), "error");
    EXPECT_EQ(run->message(), c.message);
    EXPECT_EQ(run->machine().polls(), idleGameOverPoll) << "the run ends at game over's write";
    EXPECT_TRUE(test::readBytes(hiscore) == before);
  }
}

// The run's own outputs are completed after such a failure: the trace ends
// with the error, the recording holds the keys up to it.
TEST(HighScoreWrite, AFailedWriteStillCompletesTheTraceAndTheRecording) {
  test::TempDir folder;
  const fs::path hiscore = folder.path() / "HISCORE";
  const auto before = oldFile(300);
  test::writeBytes(hiscore, before);
  const FileWriteSeam seam{noRoom, writeAsUsual};
  GameRun run({.script = idleGame(),
               .hiscore = hiscore.string(),
               .maxPolls = justAfterGameOver(),
               .trace = folder.file("t.jsonl"),
               .record = folder.file("r.keys"),
               .fileWrites = &seam});
  EXPECT_EQ(run.why(), "error");
  const auto trace = test::readBytes(folder.file("t.jsonl"));
  const std::string last(std::find(trace.rbegin() + 1, trace.rend(), '\n').base(), trace.end());
  EXPECT_EQ(last, "{\"t\":\"end\",\"why\":\"error\",\"poll\":521,\"rng\":" + std::to_string(run.state().random.state) +
                      ",\"score\":0,\"highScore\":0,\"message\":\"Disk full\"}\n");
  const auto recording = test::readBytes(folder.file("r.keys"));
  EXPECT_EQ(std::string(recording.begin(), recording.end()), "seconds 45\n1 y\n1 Space\n");
  EXPECT_TRUE(test::readBytes(hiscore) == before);
}

TEST(HighScoreWrite, AFullDeviceIsADiskFull) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  // It reads as zeros, so the record is 0 and game over writes.
  const auto run = runGame("/dev/full", idleGame(), justAfterGameOver());
  EXPECT_EQ(run->why(), "error");
  EXPECT_EQ(run->message(), "Disk full");
  EXPECT_EQ(run->machine().polls(), idleGameOverPoll);
}

TEST(HighScoreFile, AFolderNamedLikeTheFileCannotBeOpened) {
  test::TempDir folder;
  const fs::path hiscore = folder.path() / "HISCORE";
  fs::create_directory(hiscore);
  const auto run = runGame(hiscore, idleGame(), justAfterGameOver());
  EXPECT_EQ(run->why(), "error");
  EXPECT_EQ(run->message(), "Too many files");
  EXPECT_EQ(run->machine().polls(), 0) << "the title opens the file before it asks anything";
  EXPECT_TRUE(fs::is_directory(hiscore));
  EXPECT_TRUE(fs::is_empty(hiscore));
}

}  // namespace
}  // namespace varlok::faults
