/*
 * Turns FFmpeg's negative results into std::runtime_error, its text joining the step named by the
 * caller with FFmpeg's own reason.
 */
#include "host/files/video/av_check.hpp"

extern "C" {
#include <libavutil/error.h>
}

#include <stdexcept>

namespace varlok::av {

int check(int result, const char* doing) {
  if (result >= 0) return result;
  char reason[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(result, reason, sizeof reason);
  throw std::runtime_error(std::string(doing) + ": " + reason);
}

void outOfMemory(const char* what) {
  // This throws already, the code being negative; the next line keeps the [[noreturn]] promise
  // visible.
  check(AVERROR(ENOMEM), what);
  throw std::logic_error("unreachable");
}

}  // namespace varlok::av
