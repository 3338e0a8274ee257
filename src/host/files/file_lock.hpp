#pragma once
// The lock a program holds on a file it writes, which other programs can test
// for: flock's, held by the open file, so that even a second open of the same
// file in the same program is refused it.
namespace varlok {

// Takes the exclusive lock without waiting. Returns 0, EWOULDBLOCK when
// another holds it, or another error where the file system keeps no locks that
// other programs see (and the browser build, whose flock only pretends).
int lockFile(int fd);
// Whether other programs see these locks at all: not in the browser build.
bool locksAreSeen();

}  // namespace varlok
