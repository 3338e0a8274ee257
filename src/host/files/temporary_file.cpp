#include "host/files/temporary_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string_view>

#include "host/files/file_lock.hpp"

namespace varlok {
namespace {

constexpr std::string_view prefix = ".varlok-";
// The browser build's files, which no lock guards, have a name of their own
// that is never taken for abandoned, so that a native run does not remove the
// file of a Node.js copy running beside it.
constexpr std::string_view unguardedPrefix = ".varlok-unlocked-";
constexpr std::string_view suffix = ".tmp";
constexpr std::string_view digits = "0123456789abcdefghijklmnopqrstuv";
constexpr std::size_t randomDigits = 10;  // 50 bits

// A name chosen at random, not from the process id: every copy of the
// program under Node.js has the same one.
std::string randomName() {
  std::random_device source;
  std::uint64_t bits = static_cast<std::uint64_t>(source()) << 32 | source();
  std::string name(locksAreSeen() ? prefix : unguardedPrefix);
  for (std::size_t i = 0; i < randomDigits; ++i, bits >>= 5) name += digits[bits & 31];
  return name + std::string(suffix);
}

bool isTemporaryName(std::string_view name) {
  if (name.size() != prefix.size() + randomDigits + suffix.size()) return false;
  if (!name.starts_with(prefix) || !name.ends_with(suffix)) return false;
  for (const char c : name.substr(prefix.size(), randomDigits)) {
    if (digits.find(c) == std::string_view::npos) return false;
  }
  return true;
}

// Whether the open file still goes by `path`: a run that removes an abandoned
// file holds its lock while it checks this and removes it.
bool stillNamed(int fd, const std::string& path) {
  struct stat held {};
  struct stat named {};
  return fstat(fd, &held) == 0 && lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

}  // namespace

TemporaryFile makeTemporaryFile(const std::filesystem::path& folder, mode_t mode) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string path = (folder / randomName()).string();
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return {-1, {}, errno};
    // Between the making and the lock another run may take the new file for
    // abandoned: it is then locked or gone, and another name is tried.
    const int locked = lockFile(fd);
    if (locked == EWOULDBLOCK || (locked == 0 && !stillNamed(fd, path))) {
      close(fd);
      continue;
    }
    return {fd, path, 0};
  }
  return {-1, {}, EEXIST};
}

void removeAbandonedTemporaryFiles(const std::filesystem::path& folder) {
  std::error_code unreadable;
  for (std::filesystem::directory_iterator entry(folder, unreadable), end; !unreadable && entry != end;
       entry.increment(unreadable)) {
    if (!isTemporaryName(entry->path().filename().string())) continue;
    const std::string path = entry->path().string();
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat status {};
    if (lockFile(fd) == 0 && fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && stillNamed(fd, path)) {
      unlink(path.c_str());
    }
    close(fd);
  }
}

}  // namespace varlok
