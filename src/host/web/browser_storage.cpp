#include "host/web/browser_storage.hpp"

#include <emscripten.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace varlok {
namespace {

// 0 once IndexedDB holds the file as it stands, otherwise what failed.
EM_ASYNC_JS(int, pageSaveStorage, (), { return await Module.page.saveStorage(); });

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
