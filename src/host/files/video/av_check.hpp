#pragma once
// FFmpeg's calls report failure as a negative number: each one is checked,
// and a failure becomes std::runtime_error naming what was being done.
#include <string>

namespace varlok::av {

// Returns `result` when it is not negative; throws otherwise.
int check(int result, const char* doing);
[[noreturn]] void outOfMemory(const char* what);
// Returns `made`; throws when an allocation gave nothing back.
template <typename T>
T* made(T* made, const char* what) {
  if (made == nullptr) outOfMemory(what);
  return made;
}

}  // namespace varlok::av
