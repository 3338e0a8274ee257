#pragma once
// The high-score file in the browser's storage: a file of Emscripten's IDBFS
// (IndexedDB behind an in-memory file), which the page loads before the run.
// Each record write is saved to IndexedDB before it counts as written; a
// save that fails is the write's failure, as a failing disk would be.
//
// Two tabs share the stored file: the file lock of a record write is held
// through the browser's Web Locks (flock, here), and the stored file
// is read again under it, so the write's re-read sees what another tab saved.
#include <string>

#include "platform/record_file.hpp"

namespace varlok {

// Where the page keeps the high-score file.
inline const std::string storedHiscore = "/storage/HISCORE";

// A record write's system calls, with the save to IndexedDB after the write.
const FileWriteSeam& browserStorageWrites();

}  // namespace varlok
