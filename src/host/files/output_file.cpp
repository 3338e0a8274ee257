#include "host/files/output_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "host/files/temporary_file.hpp"

namespace varlok {
namespace {

// Writes go out in pieces of this size, or when the oldest byte held has
// waited this long, so that a pipe or a device gets its lines as they come.
constexpr std::size_t heldAtMost = 64 * 1024;
constexpr auto heldLongest = std::chrono::milliseconds(100);

// /dev/stdout, /dev/stderr, /dev/fd/N and /proc/self/fd/N name a descriptor
// the program holds already. That one is written, as a shell would, rather
// than the file opened anew, which a socket or another user's pipe refuses,
// and which would lose the append of ">>".
std::optional<int> heldDescriptor(const std::string& path) {
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  for (const std::string_view folder : {"/dev/fd/", "/proc/self/fd/"}) {
    if (!path.starts_with(folder)) continue;
    const std::string_view digits = std::string_view(path).substr(folder.size());
    int fd = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), fd);
    if (error == std::errc{} && end == digits.data() + digits.size() && !digits.empty()) return fd;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> whereWritten(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path at = fs::absolute(path, error);
  if (error) at = path;
  // As the system follows links, at most 40 of them.
  for (int hop = 0; fs::is_symlink(fs::symlink_status(at, error)); ++hop) {
    if (hop == 40) return std::nullopt;
    const fs::path to = fs::read_symlink(at, error);
    if (error) break;
    at = at.parent_path() / to;
  }
  const fs::path resolved = fs::weakly_canonical(at, error);
  return (error ? at.lexically_normal() : resolved).string();
}

OutputFile::OutputFile(std::string path, std::string what) : path_(std::move(path)), what_(std::move(what)) {
  const auto refuse = [this](int error) {
    throw OutputError("cannot write the " + what_ + " " + path_ + ": " + std::strerror(error));
  };
  if (const auto held = heldDescriptor(path_)) {
    fd_ = fcntl(*held, F_DUPFD_CLOEXEC, 0);
    if (fd_ < 0) refuse(errno);
    return;
  }
  struct stat status {};
  const bool exists = stat(path_.c_str(), &status) == 0;
  // A name too long for its folder, a folder that cannot be searched, links
  // in a loop: told before anything is written.
  if (!exists && errno != ENOENT) refuse(errno);
  if (exists && S_ISDIR(status.st_mode)) refuse(EISDIR);
  // Other names under /dev and /proc (/dev/tty, /proc/PID/fd/N) stand for a
  // device or another program's file: written, never replaced.
  std::error_code ignored;
  const std::string absolute = std::filesystem::absolute(path_, ignored).lexically_normal().string();
  const bool descriptor = absolute.starts_with("/dev/") || absolute.starts_with("/proc/");
  if (exists && (!S_ISREG(status.st_mode) || descriptor)) {
    fd_ = open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) refuse(errno);
    return;
  }
  // A file its owner made read-only stays as it is.
  if (exists && access(path_.c_str(), W_OK) != 0) refuse(errno);
  // Through a link, the file it names is replaced, and the link stays.
  const auto target = whereWritten(path_);
  if (!target) refuse(ELOOP);
  target_ = *target;
  const std::filesystem::path folder = std::filesystem::path(target_).parent_path();
  removeAbandonedTemporaryFiles(folder);
  // Made for its owner alone until it has the mode of the file it replaces.
  const TemporaryFile made = makeTemporaryFile(folder, exists ? 0600 : 0666);
  if (made.fd < 0) refuse(made.error);
  fd_ = made.fd;
  temporary_ = made.path;
  // The file replaced keeps its owner and its mode, where the system lets it.
  if (exists) {
    static_cast<void>(fchown(fd_, status.st_uid, status.st_gid));
    static_cast<void>(fchmod(fd_, status.st_mode & 07777));
  }
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) close(fd_);
  if (!temporary_.empty()) unlink(temporary_.c_str());
}

void OutputFile::write(std::span<const std::uint8_t> bytes) {
  if (failure_) return;
  const auto now = std::chrono::steady_clock::now();
  if (held_.empty()) heldSince_ = now;
  held_.insert(held_.end(), bytes.begin(), bytes.end());
  if (held_.size() >= heldAtMost || now - heldSince_ >= heldLongest) flush();
}

void OutputFile::write(std::string_view text) {
  write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

bool OutputFile::flush() {
  std::size_t done = 0;
  while (done < held_.size() && !failure_) {
    const ssize_t put = ::write(fd_, held_.data() + done, held_.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) fail(std::strerror(errno));
    if (put > 0) done += static_cast<std::size_t>(put);
  }
  held_.clear();
  return !failure_;
}

bool OutputFile::complete() {
  if (!flush()) return false;
  // A regular file must be on the disk before it takes the name: a full disk
  // or a failing device may only say so here.
  if (!temporary_.empty() && fsync(fd_) != 0) {
    fail(std::strerror(errno));
    return false;
  }
  const int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0) {
    fail(std::strerror(errno));
    return false;
  }
  if (!temporary_.empty()) {
    if (rename(temporary_.c_str(), target_.c_str()) != 0) {
      fail(std::strerror(errno));
      return false;
    }
    temporary_.clear();
  }
  return true;
}

bool OutputFile::seekable() const { return lseek(fd_, 0, SEEK_CUR) >= 0; }

void OutputFile::fail(std::string_view reason) {
  if (failure_) return;
  failure_ = "cannot write the " + what_ + " " + path_ + ": " + std::string(reason);
  held_.clear();
  // The room the unfinished file took goes back at once, for the other files
  // of the run.
  if (!temporary_.empty()) {
    if (fd_ >= 0) static_cast<void>(ftruncate(fd_, 0));
    unlink(temporary_.c_str());
    temporary_.clear();
  }
}

}  // namespace varlok
