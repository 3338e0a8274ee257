#include "host/web/browser_storage.hpp"

#include <emscripten.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace varlok {
namespace {

// 0 once IndexedDB holds the file as it stands, otherwise what failed.
EM_ASYNC_JS(int, pageSaveStorage, (), { return await Module.page.saveStorage(); });

// The file lock, in the browser: 0 once held (the stored file read again
// under it) or let go, otherwise what failed.
EM_ASYNC_JS(int, pageStorageLock, (int take), {
  if (!take) {
    Module.page.unlockStorage();
    return 0;
  }
  return await Module.page.lockStorage();
});

int reserve(int fd, long offset, long length) { return posix_fallocate(fd, offset, length); }

long writeAndSave(int fd, const void* data, unsigned long length, long offset) {
  const long written = pwrite(fd, data, length, offset);
  if (written < 0) return written;
  if (pageSaveStorage() != 0) {
    errno = EIO;
    return -1;
  }
  return written;
}

constexpr FileWriteSeam seam{reserve, writeAndSave};

}  // namespace

const FileWriteSeam& browserStorageWrites() { return seam; }

}  // namespace varlok

// The C library's flock only pretends to lock, which is all one tab needs;
// the page's takes turns with other tabs through the browser's Web Locks.
extern "C" int flock(int, int operation) {
  if (varlok::pageStorageLock((operation & LOCK_UN) != 0 ? 0 : 1) != 0) {
    errno = EIO;
    return -1;
  }
  return 0;
}
