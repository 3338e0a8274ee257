#pragma once
// One file the program writes, whatever writes into it: the trace, the
// recording, the screen dump, the sound, the video, the settings. A regular file (or a name not taken
// yet) is written under a temporary name beside it and renamed into place
// when it is complete, so an earlier file of that name stays as it was until
// then, and for good when the writing fails; the new file has the earlier
// one's mode and owner. A pipe or a device, and a name
// under /dev or /proc (/dev/stdout), is written straight. Every write is checked, and so are the close and the rename;
// the first failure is kept as one line naming the file and the reason, and everything after it is left undone.
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace varlok {

// The file that writing to `path` makes or replaces: its links followed, a
// dangling one too, as an absolute path with its folders' links resolved;
// nothing when the links go round in a loop.
std::optional<std::string> whereWritten(const std::string& path);

// The file cannot be made; what() is one line naming it and the reason.
struct OutputError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class OutputFile {
 public:
  // `what` names the file's role in messages: "trace", "recording", ...
  // Throws OutputError when the file cannot be made.
  OutputFile(std::string path, std::string what);
  // A file never completed is removed; an earlier file of its name stays.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Appends bytes; they go out in large writes. Nothing after a failure.
  void write(std::span<const std::uint8_t> bytes);
  void write(std::string_view text);
  // Sends what is held, makes sure it is stored, closes the file and, for a
  // regular file, renames it into place. Returns whether all went well.
  bool complete();
  // For writers that write to the descriptor themselves (and seek in it):
  // the open file, and whether it can be sought in (not a pipe).
  int descriptor() const { return fd_; }
  bool seekable() const;
  // A writer of its own reports its failure here: "cannot write the WHAT
  // PATH: REASON".
  void fail(std::string_view reason);

  // The first failure, one line; nothing when all went well so far.
  const std::optional<std::string>& failure() const { return failure_; }
  const std::string& path() const { return path_; }

 private:
  bool flush();

  std::string path_;
  std::string what_;
  std::string temporary_;  // empty when written straight
  std::string target_;     // where the temporary file goes when complete
  int fd_ = -1;
  std::vector<std::uint8_t> held_;
  std::chrono::steady_clock::time_point heldSince_;
  std::optional<std::string> failure_;
};

}  // namespace varlok
