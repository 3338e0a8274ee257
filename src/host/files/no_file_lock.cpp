#include <cerrno>

#include "host/files/file_lock.hpp"

namespace varlok {

// Emscripten's flock locks nothing another program sees, and the page's
// stands for the high-score file's turn between tabs.
int lockFile(int) { return ENOLCK; }
bool locksAreSeen() { return false; }

}  // namespace varlok
