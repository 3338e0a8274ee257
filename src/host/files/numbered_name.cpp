/*
 * Tries the numbers upwards from 1, letting O_EXCL test and take each name in one step.
 */
#include "host/files/numbered_name.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace varlok {

NumberedName reserveNumberedName(const std::filesystem::path& folder, std::string_view ending) {
  // sizeof counts the closing zero too, so four digits just fit.
  char name[sizeof "varlok-0000"];
  for (int number = 1; number <= 9999; ++number) {
    std::snprintf(name, sizeof name, "varlok-%04d", number);
    std::filesystem::path path = folder / (name + std::string(ending));
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      close(fd);
      return {std::move(path), {}};
    }
    // Only a taken name leads to the next number; any other error ends the search.
    if (errno != EEXIST) return {{}, "cannot make " + path.string() + ": " + std::strerror(errno)};
  }
  return {{}, "varlok-0001" + std::string(ending) + " to varlok-9999" + std::string(ending) + " are all taken"};
}

}  // namespace varlok
