/*
 * Reads and writes fixed-length records in a byte array, with zeros standing for bytes past its
 * end. Both directions check the request first, then turn the record number into an offset.
 */
#include "platform/memory_file.hpp"

#include <algorithm>
#include <stdexcept>

#include "platform/failure.hpp"
#include "platform/record_file.hpp"

namespace varlok {
namespace {

// A buffer of the wrong size is a caller's error and throws; a record number below 1 is refused as
// a value.
Refusal checkRecord(int recordLength, int n, std::size_t bufferSize) {
  if (bufferSize != static_cast<std::size_t>(recordLength)) throw std::invalid_argument("record buffer size");
  return n < 1 ? illegalFunctionCall : nullptr;
}

}  // namespace

Refusal readMemoryRecord(std::span<const std::uint8_t> file, int recordLength, int n, std::span<std::uint8_t> buffer) {
  if (const Refusal refused = checkRecord(recordLength, n, buffer.size())) return refused;
  const std::size_t offset = static_cast<std::size_t>(n - 1) * static_cast<std::size_t>(recordLength);
  // With 100 bytes and records of 40, record 3 starts at 80: 20 bytes are copied and 20 zeroed.
  const std::size_t kept = offset < file.size() ? std::min(buffer.size(), file.size() - offset) : 0;
  std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(std::min(offset, file.size())), kept, buffer.begin());
  std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(kept), buffer.end(), std::uint8_t{0});
  return nullptr;
}

Refusal writeMemoryRecord(std::vector<std::uint8_t>& file, int recordLength, int n,
                          std::span<const std::uint8_t> buffer) {
  if (const Refusal refused = checkRecord(recordLength, n, buffer.size())) return refused;
  constexpr std::size_t block = RecordFile::blockSize;
  const std::size_t offset = static_cast<std::size_t>(n - 1) * static_cast<std::size_t>(recordLength);
  // Record 4 of length 40 ends at 160, which rounds up to 256 with 128-byte blocks.
  const std::size_t blockEnd = (offset + buffer.size() + block - 1) / block * block;
  if (file.size() < blockEnd) file.resize(blockEnd, 0);
  std::copy(buffer.begin(), buffer.end(), file.begin() + static_cast<std::ptrdiff_t>(offset));
  return nullptr;
}

}  // namespace varlok
