#include "host/web/browser_storage.hpp"

#include <emscripten.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace varlok {
namespace {

// The file lock, in the browser (web/page.js): 0 once held, with the stored
// file read again under it; otherwise EWOULDBLOCK while it is being taken
// (the write is tried again later) or what failed. Letting go saves the file
// to IndexedDB, then hands the lock to the next tab.
EM_JS(int, pageStorageLock, (int take), { return Module.page.storageLock(take); });

int reserve(int fd, long offset, long length) { return posix_fallocate(fd, offset, length); }

long writeAt(int fd, const void* data, unsigned long length, long offset) { return pwrite(fd, data, length, offset); }

constexpr FileWriteSeam seam{reserve, writeAt};

}  // namespace

const FileWriteSeam& browserStorageWrites() { return seam; }

}  // namespace varlok

// The C library's flock only pretends to lock, which is all one tab needs;
// the page's takes turns with other tabs through the browser's Web Locks.
extern "C" int flock(int, int operation) {
  const int failed = varlok::pageStorageLock((operation & LOCK_UN) != 0 ? 0 : 1);
  if (failed != 0) {
    errno = failed;
    return -1;
  }
  return 0;
}
