// Record files held in memory: the same bytes as the file on disk after the
// same writes, and copied with the machine that holds them.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/machine.hpp"
#include "platform/memory_file.hpp"
#include "platform/record_file.hpp"
#include "support/failures.hpp"
#include "support/temp_dir.hpp"

namespace varlok {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Byte i is from + i, wrapping past 255 to 0, so a byte copied from or to a wrong offset shows up:
// filled(3, 1) is 1, 2, 3, and in filled(300, 7) byte 249 is 0.
Bytes filled(std::size_t size, std::uint8_t from) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(from + i);
  return bytes;
}

struct Case {
  const char* what;
  Bytes start;
  int recordLength;
  int record;
};

TEST(MemoryFile, WritesAndReadsAsTheFileOnDisk) {
  // Records count from 1, so record n starts at byte (n - 1) x 20. With blocks of 128 bytes,
  // record 8 is bytes 140 to 159, inside the second block; record 7 is bytes 120 to 139, across
  // the edge at 128; record 30 starts at byte 580, so its write has to fill a gap.
  const std::vector<Case> cases{
      {"a new file", {}, 20, 1},
      {"a file shorter than its record", filled(3, 1), 20, 1},
      {"a file longer than the block", filled(300, 7), 20, 1},
      {"a record in the second block", filled(50, 9), 20, 8},
      {"a record across a block edge", filled(130, 2), 20, 7},
      {"a record far past the end", {}, 20, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    test::writeBytes(dir.file("f"), c.start);
    const Bytes record = filled(static_cast<std::size_t>(c.recordLength), 200);
    Bytes memory = c.start;
    {
      RecordFile disk(dir.file("f"), c.recordLength);
      Bytes fromDisk(record.size());
      // Starts as 0xEE while fromDisk starts as zeros, so bytes past the end that the memory read
      // leaves alone make the comparison fail.
      Bytes fromMemory(record.size(), 0xEE);
      disk.read(c.record, fromDisk);
      readMemoryRecord(memory, c.recordLength, c.record, fromMemory);
      EXPECT_EQ(fromMemory, fromDisk);
      disk.write(c.record, record);
      writeMemoryRecord(memory, c.recordLength, c.record, record);
      readMemoryRecord(memory, c.recordLength, c.record, fromMemory);
      EXPECT_EQ(fromMemory, record);
    }
    EXPECT_EQ(memory, test::readBytes(dir.file("f")));
  }
}

TEST(MemoryFile, RecordZeroIsAnIllegalFunctionCall) {
  Bytes file;
  Bytes buffer(20);
  test::expectIllegal(readMemoryRecord(file, 20, 0, buffer));
  test::expectIllegal(writeMemoryRecord(file, 20, 0, buffer));
}

TEST(MemoryFile, TheMachineTouchesNoDiskAndACopyHasItsOwnBytes) {
  test::TempDir dir;
  Machine machine;
  machine.placeFile("HISCORE", dir.file("HISCORE"));
  machine.holdFileInMemory("HISCORE", filled(4, 1));
  machine.openRecordFile(1, "HISCORE", 4);
  Bytes record(4);
  machine.readRecord(1, 1, record);
  EXPECT_EQ(record, filled(4, 1));

  // The copy is taken with file number 1 open, and writes through that number without opening it
  // again.
  Machine copy = machine;
  copy.writeRecord(1, 1, filled(4, 50));
  EXPECT_EQ(machine.fileInMemory("HISCORE"), filled(4, 1));
  // The write grows the file of 4 bytes to one whole block of 128, with zeros after the record.
  Bytes expected(128, 0);
  std::copy_n(filled(4, 50).begin(), 4, expected.begin());
  EXPECT_EQ(copy.fileInMemory("HISCORE"), expected);
  EXPECT_FALSE(std::filesystem::exists(dir.file("HISCORE")));
}

}  // namespace
}  // namespace varlok
