#pragma once
// The high-score file in the browser's storage: a file of Emscripten's IDBFS
// (IndexedDB behind an in-memory file), which the page loads before the run.
//
// Two tabs share the stored file: the file lock of a record write is held
// through the browser's Web Locks (flock, here), and the stored file is read
// again under it, so the write's re-read sees what another tab saved. The
// lock comes asynchronously: until it is held the write finds the file busy
// and the program waits for it, the page going on. Letting go of the lock
// saves the file to IndexedDB; a save that fails leaves the high score in
// memory, and the page says so.
#include <string>

#include "platform/record_file.hpp"

namespace varlok {

// Where the page keeps the high-score file.
inline const std::string storedHiscore = "/storage/HISCORE";

// A record write's system calls, with the save to IndexedDB after the write.
const FileWriteSeam& browserStorageWrites();

}  // namespace varlok
