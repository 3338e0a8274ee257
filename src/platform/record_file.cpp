#include "platform/record_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace varlok {
namespace {

int systemReserve(int fd, long offset, long length) { return posix_fallocate(fd, offset, length); }

long systemWriteAt(int fd, const void* data, unsigned long length, long offset) {
  return pwrite(fd, data, length, offset);
}

constexpr FileWriteSeam systemSeam{systemReserve, systemWriteAt};

bool isDiskFull(int error) { return error == ENOSPC || error == EDQUOT; }

// Filesystems and devices that cannot reserve room say so; the write then
// goes ahead unreserved.
bool cannotReserve(int error) { return error == EOPNOTSUPP || error == EINVAL || error == ENODEV || error == ESPIPE; }

// Bytes [offset, offset + out.size()) of the file; those it does not have read
// as 0. Returns 0 or the errno value of a failed read.
int readZeroFilled(int fd, long offset, std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t got = pread(fd, out.data() + done, out.size() - done, offset + static_cast<long>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(done), out.end(), std::uint8_t{0});
  return 0;
}

// Held for the time of a write, never waited for: while another program
// holds it the write is tried again later, and the game's host stays awake
// meanwhile. A file that cannot be locked at all (some devices and network
// filesystems) is written without.
class WriteLock {
 public:
  explicit WriteLock(int fd) : fd_(fd) {
    int locked = 0;
    do {
      locked = flock(fd_, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    held_ = locked == 0;
    busy_ = locked != 0 && errno == EWOULDBLOCK;
  }
  ~WriteLock() {
    if (held_) flock(fd_, LOCK_UN);
  }
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;

  // Another program holds the lock.
  bool busy() const { return busy_; }

 private:
  int fd_;
  bool held_ = false;
  bool busy_ = false;
};

// After a failed write: the bytes the file had in the block go back, and a
// file that was shorter is cut back to its old length. Nothing more can be
// done if this fails too, so its own errors are not reported.
void putBack(int fd, std::span<const std::uint8_t> old, long blockStart, long oldSize) {
  const long kept = std::clamp(oldSize - blockStart, 0L, static_cast<long>(old.size()));
  long done = 0;
  while (done < kept) {
    const ssize_t put = pwrite(fd, old.data() + done, static_cast<std::size_t>(kept - done), blockStart + done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    done += put;
  }
  if (oldSize < blockStart + static_cast<long>(old.size())) static_cast<void>(ftruncate(fd, oldSize));
}

}  // namespace

const FileWriteSeam& systemFileWrites() { return systemSeam; }

RecordFile::RecordFile(const std::string& path, int recordLength, const FileWriteSeam& seam)
    : path_(path), recordLength_(recordLength), seam_(seam) {
  if (recordLength < 1) {
    openFailure_ = MachineFailure{illegalFunctionCall, {}};
    return;
  }
  fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) openFailure_ = failure(tooManyFiles, errno);
}

RecordFile::~RecordFile() {
  if (fd_ >= 0) close(fd_);
}

std::optional<MachineFailure> RecordFile::read(int n, std::span<std::uint8_t> buffer) const {
  if (n < 1) return MachineFailure{illegalFunctionCall, {}};
  if (buffer.size() != static_cast<std::size_t>(recordLength_)) throw std::invalid_argument("record buffer size");
  if (const int error = readZeroFilled(fd_, static_cast<long>(n - 1) * recordLength_, buffer)) {
    return failure(deviceIoError, error);
  }
  return std::nullopt;
}

WriteResult RecordFile::write(int n, std::span<const std::uint8_t> buffer, const KeepStored& keep) {
  if (n < 1) return {false, MachineFailure{illegalFunctionCall, {}}};
  if (buffer.size() != static_cast<std::size_t>(recordLength_)) throw std::invalid_argument("record buffer size");

  const WriteLock lock(fd_);
  if (lock.busy()) return {true, std::nullopt};

  // The whole blocks that hold the record, as the file has them now.
  const long offset = static_cast<long>(n - 1) * recordLength_;
  const long blockStart = offset / blockSize * blockSize;
  const long blockEnd = (offset + recordLength_ + blockSize - 1) / blockSize * blockSize;
  std::vector<std::uint8_t> old(static_cast<std::size_t>(blockEnd - blockStart));
  if (const int error = readZeroFilled(fd_, blockStart, old)) return {false, failure(deviceIoError, error)};
  const auto stored = std::span<const std::uint8_t>(old).subspan(static_cast<std::size_t>(offset - blockStart),
                                                                 static_cast<std::size_t>(recordLength_));
  if (keep && keep(stored)) return {};
  struct stat status {};
  if (fstat(fd_, &status) != 0) return {false, failure(deviceIoError, errno)};
  const long oldSize = static_cast<long>(status.st_size);

  std::vector<std::uint8_t> block = old;
  std::copy(buffer.begin(), buffer.end(), block.begin() + (offset - blockStart));

  // Room first, so that a full disk fails before anything changes.
  int reserved = 0;
  do {
    reserved = seam_.reserve(fd_, blockStart, blockEnd - blockStart);
  } while (reserved == EINTR);
  if (reserved != 0 && !cannotReserve(reserved)) {
    putBack(fd_, old, blockStart, oldSize);
    return {false, failure(isDiskFull(reserved) ? diskFull : deviceIoError, reserved)};
  }

  long written = 0;
  do {
    written = seam_.writeAt(fd_, block.data(), block.size(), blockStart);
  } while (written < 0 && errno == EINTR);
  if (written == static_cast<long>(block.size())) return {};
  // A short write with no error reported is the disk running full.
  const int error = written < 0 ? errno : ENOSPC;
  putBack(fd_, old, blockStart, oldSize);
  return {false, failure(isDiskFull(error) ? diskFull : deviceIoError, error)};
}

MachineFailure RecordFile::failure(Refusal message, int error) const {
  return {message, path_ + ": " + std::strerror(error)};
}

}  // namespace varlok
