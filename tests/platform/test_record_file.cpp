/*
 * Checks on real files how fixed-length records are read and written in blocks of 128 bytes: reads
 * past the end give zeros, and a write extends a short file to a whole block but leaves the bytes
 * outside its record alone. The fixture gives each test its own folder and looks at the file's
 * bytes directly, not only through the class under test. Failures come from a fake pair of disk
 * calls, whose settings are one global that a test sets before it opens the file; a write that
 * fails must leave the old content.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/failure.hpp"
#include "platform/record_file.hpp"
#include "support/failures.hpp"
#include "support/temp_dir.hpp"

namespace varlok {
namespace {

using Bytes = std::vector<std::uint8_t>;

class RecordFileTest : public ::testing::Test {
 protected:
  void putFile(const Bytes& bytes) const { test::writeBytes(path_, bytes); }
  Bytes fileBytes() const { return test::readBytes(path_); }

  // Declared before path_, whose initialiser calls it; members are built in the order of their
  // declaration.
  test::TempDir folder_;
  std::string path_ = folder_.file("HISCORE");
};

Bytes pattern(std::size_t size, std::uint8_t first) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(first + i);
  return bytes;
}

// The write hands its failure back in the result. The text for a success lets a write that should
// have failed show up as a plain mismatch of strings.
std::string failureOf(RecordFile& file, int n, const Bytes& buffer) {
  const WriteResult written = file.write(n, buffer);
  return written.failure ? written.failure->message : "no failure";
}

TEST_F(RecordFileTest, AMissingFileIsCreatedEmptyAndReadsAsZeros) {
  RecordFile file(path_, 20);
  EXPECT_TRUE(std::filesystem::exists(path_));
  EXPECT_EQ(std::filesystem::file_size(path_), 0u);
  // Not zero beforehand, so the zeros must come from the read.
  Bytes record(20, 0xAA);
  file.read(1, record);
  EXPECT_EQ(record, Bytes(20, 0));
}

TEST_F(RecordFileTest, TheFirstWriteOfANewFileMakesOneWholeBlock) {
  RecordFile file(path_, 20);
  const Bytes record = pattern(20, 1);
  file.write(1, record);
  Bytes expected(128, 0);
  std::copy(record.begin(), record.end(), expected.begin());
  EXPECT_EQ(fileBytes(), expected);
  Bytes back(20);
  file.read(1, back);
  EXPECT_EQ(back, record);
}

TEST_F(RecordFileTest, ShortFilesReadWithZerosAndGrowToABlock) {
  // From one byte to one short of a block: 1 and 3 end inside the record, 20 exactly at its end
  // and 127 beyond it.
  for (const std::size_t size : {1u, 3u, 20u, 127u}) {
    const Bytes old = pattern(size, 100);
    putFile(old);
    RecordFile file(path_, 20);
    Bytes record(20);
    file.read(1, record);
    Bytes expected(20, 0);
    std::copy_n(old.begin(), std::min<std::size_t>(size, 20), expected.begin());
    EXPECT_EQ(record, expected) << size;

    file.write(1, pattern(20, 1));
    Bytes after = old;
    after.resize(128, 0);
    const Bytes written = pattern(20, 1);
    std::copy(written.begin(), written.end(), after.begin());
    EXPECT_EQ(fileBytes(), after) << size;
  }
}

TEST_F(RecordFileTest, BytesOutsideTheBlockAreNeverTouched) {
  const Bytes old = pattern(300, 7);
  putFile(old);
  {
    RecordFile file(path_, 20);
    file.write(1, Bytes(20, 0xEE));
  }
  Bytes expected = old;
  std::fill_n(expected.begin(), 20, std::uint8_t{0xEE});
  EXPECT_EQ(fileBytes(), expected);
}

TEST_F(RecordFileTest, ARecordAcrossABlockEdgeWritesBothBlocks) {
  const Bytes old = pattern(400, 3);
  putFile(old);
  RecordFile file(path_, 100);
  file.write(2, Bytes(100, 0xEE));  // bytes 100-199, in blocks 0 and 1
  Bytes expected = old;
  std::fill_n(expected.begin() + 100, 100, std::uint8_t{0xEE});
  EXPECT_EQ(fileBytes(), expected);
  Bytes back(100);
  file.read(4, back);  // bytes 300-399
  EXPECT_EQ(back, Bytes(old.begin() + 300, old.end()));
  file.read(5, back);  // past the end
  EXPECT_EQ(back, Bytes(100, 0));
}

TEST_F(RecordFileTest, AFileThatCanBeNeitherOpenedNorCreatedIsTooManyFiles) {
  // A folder cannot be opened as a file for writing, and a file cannot be created in a folder that
  // does not exist.
  for (const std::string& path : {folder_.path().string(), folder_.file("missing/HISCORE")}) {
    const RecordFile file(path, 20);
    ASSERT_TRUE(file.openFailure().has_value()) << path;
    EXPECT_EQ(file.openFailure()->message, tooManyFiles);
  }
}

// A disk that fails on cue: the reservation answers `reserveError`; a write
// puts `writeLimit` bytes for real (all of them when negative) and then
// reports `writeError`, or the bytes it put when that is 0. The first calls
// can be interrupted. The seam is plain function pointers, so the fake's
// settings live here.
struct FakeDisk {
  int reserveError = 0;
  long writeLimit = -1;
  int writeError = 0;
  int interruptedReserves = 0;
  int interruptedWrites = 0;
};
FakeDisk disk;

// Returns the error number itself, as posix_fallocate does, while the fake write reports through
// errno and -1, as pwrite does.
int fakeReserve(int, long, long) {
  if (disk.interruptedReserves > 0) {
    --disk.interruptedReserves;
    return EINTR;
  }
  return disk.reserveError;
}

long fakeWriteAt(int fd, const void* data, unsigned long length, long offset) {
  if (disk.interruptedWrites > 0) {
    --disk.interruptedWrites;
    errno = EINTR;
    return -1;
  }
  const unsigned long put =
      disk.writeLimit < 0 ? length : std::min(length, static_cast<unsigned long>(disk.writeLimit));
  const long written = pwrite(fd, data, put, offset);
  // Comes after the real write, so a reported error can leave up to writeLimit bytes already in
  // the file.
  if (disk.writeError != 0) {
    errno = disk.writeError;
    return -1;
  }
  return written;
}

constexpr FileWriteSeam fakeSeam{fakeReserve, fakeWriteAt};

TEST_F(RecordFileTest, AFailedWriteLeavesTheOldContent) {
  struct Case {
    const char* what;
    FakeDisk disk;
    const char* message;
  };
  // The numbers are reserveError, writeLimit, writeError and the two interruption counts. {0, 50,
  // EIO, 0, 0} reserves without trouble, puts 50 bytes and then reports EIO; with 0 in place of
  // EIO the call returns 50, a short write.
  const Case cases[] = {
      {"no room", {ENOSPC, -1, 0, 0, 0}, "Disk full"},
      {"over quota", {EDQUOT, -1, 0, 0, 0}, "Disk full"},
      {"reservation fails", {EIO, -1, 0, 0, 0}, "Device I/O Error"},
      {"short write", {0, 50, 0, 0, 0}, "Disk full"},
      {"write error part-way", {0, 50, EIO, 0, 0}, "Device I/O Error"},
      {"disk full part-way", {0, 50, ENOSPC, 0, 0}, "Disk full"},
      {"write error at once", {0, 0, EIO, 0, 0}, "Device I/O Error"},
  };
  // Empty, shorter than a block and longer than one. A write makes the first two grow, so after a
  // failure their old length has to come back as well as their bytes.
  for (const Bytes& old : {Bytes{}, pattern(20, 1), pattern(300, 1)}) {
    for (const Case& c : cases) {
      putFile(old);
      disk = c.disk;
      RecordFile file(path_, 20, fakeSeam);
      EXPECT_EQ(failureOf(file, 1, Bytes(20, 0xEE)), c.message) << c.what;
      EXPECT_EQ(fileBytes(), old) << c.what << ", file of " << old.size();
    }
  }
}

TEST_F(RecordFileTest, WritesGoOnWhereRoomCannotBeReservedOrACallIsInterrupted) {
  // EOPNOTSUPP and EINVAL from the reservation do not stop the write, which goes ahead without
  // reserved room. The last two settings answer EINTR twice, from the reservation and from the
  // write, so the third call is the first to get through.
  for (const FakeDisk& fake : {FakeDisk{EOPNOTSUPP, -1, 0, 0, 0}, FakeDisk{EINVAL, -1, 0, 0, 0},
                               FakeDisk{0, -1, 0, 2, 0}, FakeDisk{0, -1, 0, 0, 2}}) {
    std::filesystem::remove(path_);
    // The fake calls count the interruptions down in the global, so each round starts from a fresh
    // copy.
    disk = fake;
    RecordFile file(path_, 20, fakeSeam);
    file.write(1, Bytes(20, 0xEE));
    EXPECT_EQ(std::filesystem::file_size(path_), 128u);
  }
}

TEST(RecordFileDevice, AFullDeviceIsDiskFull) {
  // On Linux, /dev/full reads as zeros and fails writes with ENOSPC; the test is skipped where the
  // device is missing or not writable.
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  RecordFile file("/dev/full", 20);
  Bytes record(20, 0xAA);
  file.read(1, record);
  EXPECT_EQ(record, Bytes(20, 0));
  EXPECT_EQ(failureOf(file, 1, record), diskFull);
}

}  // namespace
}  // namespace varlok
