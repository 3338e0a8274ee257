#pragma once
// Record files held in memory instead of on disk, for runs that must touch no
// file. They are read and written through 128-byte blocks as a RecordFile is,
// so their bytes come out as the disk file's would.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/failure.hpp"

namespace varlok {

// Record n (from 1) of `file` into the buffer; bytes the file does not have
// read as 0. Record numbers start at 1; others are an illegal call.
Refusal readMemoryRecord(std::span<const std::uint8_t> file, int recordLength, int n, std::span<std::uint8_t> buffer);

// The buffer into record n, through its whole block: a shorter file grows to
// the end of that block, zero-filled.
Refusal writeMemoryRecord(std::vector<std::uint8_t>& file, int recordLength, int n,
                          std::span<const std::uint8_t> buffer);

}  // namespace varlok
