#pragma once
// A file of fixed-length records, read and written through 128-byte blocks.
// The file stays open until its owner goes; bytes outside the block written
// are never touched. A failure is the machine's message with, as its detail,
// the path and the system's reason.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "platform/failure.hpp"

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

// What a write did: nothing yet, because another program holds the file's
// lock (`busy`: try again); or it failed; or, with neither, the record is
// stored or kept.
struct WriteResult {
  bool busy = false;
  std::optional<MachineFailure> failure;
};

class RecordFile {
 public:
  static constexpr int blockSize = 128;

  // Opens the file, creating it empty when it is missing; when it can be
  // neither opened nor created, openFailure() says "Too many files".
  RecordFile(const std::string& path, int recordLength, const FileWriteSeam& seam = systemFileWrites());
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  const std::optional<MachineFailure>& openFailure() const { return openFailure_; }

  // Record n (from 1) into the buffer; bytes the file does not have read as 0.
  std::optional<MachineFailure> read(int n, std::span<std::uint8_t> buffer) const;
  // The buffer into record n, through its whole block, in place. The file
  // is locked for the write, so that programs sharing it take turns: while
  // another holds the lock, nothing is done and the result is `busy`. Under
  // the lock the record is read again, and `keep`, when given, may keep it.
  // Then room is reserved ("Disk full" before anything changes) and the
  // block written with one positioned write; a short or failed write puts
  // the old block back and fails with "Disk full" or "Device I/O Error".
  WriteResult write(int n, std::span<const std::uint8_t> buffer, const KeepStored& keep = {});

 private:
  MachineFailure failure(Refusal message, int error) const;

  std::string path_;
  int fd_ = -1;
  int recordLength_;
  const FileWriteSeam& seam_;
  std::optional<MachineFailure> openFailure_;
};

}  // namespace varlok
