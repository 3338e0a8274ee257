/*
 * Asks flock again after an interrupting signal and hands any other error straight back.
 */
#include "host/files/file_lock.hpp"

#include <sys/file.h>

#include <cerrno>

namespace varlok {

int lockFile(int fd) {
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

bool locksAreSeen() { return true; }

}  // namespace varlok
