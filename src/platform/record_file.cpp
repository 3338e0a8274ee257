#include "platform/record_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <vector>

#include "platform/failure.hpp"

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
// as 0.
void readZeroFilled(int fd, long offset, std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t got = pread(fd, out.data() + done, out.size() - done, offset + static_cast<long>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw MachineFailure(deviceIoError);
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(done), out.end(), std::uint8_t{0});
}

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
    : recordLength_(recordLength), seam_(seam) {
  if (recordLength < 1) throw MachineFailure(illegalFunctionCall);
  fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) throw MachineFailure(tooManyFiles);
}

RecordFile::~RecordFile() { close(fd_); }

void RecordFile::read(int n, std::span<std::uint8_t> buffer) const {
  if (n < 1) throw MachineFailure(illegalFunctionCall);
  if (buffer.size() != static_cast<std::size_t>(recordLength_)) throw std::invalid_argument("record buffer size");
  readZeroFilled(fd_, static_cast<long>(n - 1) * recordLength_, buffer);
}

void RecordFile::write(int n, std::span<const std::uint8_t> buffer) {
  if (n < 1) throw MachineFailure(illegalFunctionCall);
  if (buffer.size() != static_cast<std::size_t>(recordLength_)) throw std::invalid_argument("record buffer size");

  // The whole blocks that hold the record, as the file has them now.
  const long offset = static_cast<long>(n - 1) * recordLength_;
  const long blockStart = offset / blockSize * blockSize;
  const long blockEnd = (offset + recordLength_ + blockSize - 1) / blockSize * blockSize;
  std::vector<std::uint8_t> old(static_cast<std::size_t>(blockEnd - blockStart));
  readZeroFilled(fd_, blockStart, old);
  struct stat status {};
  if (fstat(fd_, &status) != 0) throw MachineFailure(deviceIoError);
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
    throw MachineFailure(isDiskFull(reserved) ? diskFull : deviceIoError);
  }

  long written = 0;
  do {
    written = seam_.writeAt(fd_, block.data(), block.size(), blockStart);
  } while (written < 0 && errno == EINTR);
  if (written == static_cast<long>(block.size())) return;
  // A short write with no error reported is the disk running full.
  const int error = written < 0 ? errno : ENOSPC;
  putBack(fd_, old, blockStart, oldSize);
  throw MachineFailure(isDiskFull(error) ? diskFull : deviceIoError);
}

}  // namespace varlok
