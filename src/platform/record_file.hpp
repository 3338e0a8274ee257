#pragma once
// A file of fixed-length records, read and written through 128-byte blocks.
// The file stays open until its owner goes; bytes outside the block written
// are never touched. Failures throw MachineFailure with the machine's message
// and, as its detail, the path and the system's reason.
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace varlok {

// The system calls a record write makes, so that tests can make them fail.
struct FileWriteSeam {
  // Reserve [offset, offset+length) on the disk; returns 0 or an errno value.
  int (*reserve)(int fd, long offset, long length);
  // One positioned write; returns the bytes written or -1 with errno set.
  long (*writeAt)(int fd, const void* data, unsigned long length, long offset);
};
const FileWriteSeam& systemFileWrites();

// Looks at the record the file holds at the moment of a write and says
// whether it stays: then nothing is written.
using KeepStored = std::function<bool(std::span<const std::uint8_t> stored)>;

class RecordFile {
 public:
  static constexpr int blockSize = 128;

  // Opens the file, creating it empty when it is missing; throws
  // MachineFailure("Too many files") when it can be neither opened nor created.
  RecordFile(const std::string& path, int recordLength, const FileWriteSeam& seam = systemFileWrites());
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Record n (from 1) into the buffer; bytes the file does not have read as 0.
  void read(int n, std::span<std::uint8_t> buffer) const;
  // The buffer into record n, through its whole block, in place. The file
  // is locked for the write, so that programs sharing it take turns; the
  // record is read again, and `keep`, when given, may keep it. Then room is
  // reserved ("Disk full" before anything changes) and the block written
  // with one positioned write; a short or failed write puts the old block
  // back and throws "Disk full" or "Device I/O Error".
  void write(int n, std::span<const std::uint8_t> buffer, const KeepStored& keep = {});

 private:
  [[noreturn]] void fail(const char* message, int error) const;

  std::string path_;
  int fd_ = -1;
  int recordLength_;
  const FileWriteSeam& seam_;
};

}  // namespace varlok
