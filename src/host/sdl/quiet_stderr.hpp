#pragma once
// Standard error silenced for a moment. When SDL looks for a display or a
// sound device it loads libraries (Wayland's, ALSA's) that print their own
// complaints about what they cannot find; the window says what matters in one
// line of its own, from SDL's error.
#include <fcntl.h>
#include <unistd.h>

namespace varlok {

class QuietStderr {
 public:
  QuietStderr() : saved_(dup(STDERR_FILENO)) {
    const int nothing = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && nothing >= 0) dup2(nothing, STDERR_FILENO);
    if (nothing >= 0) close(nothing);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_;
};

}  // namespace varlok
