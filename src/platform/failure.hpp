#pragma once
// The two ways a run ends from inside the machine. Both unwind to main, which
// closes the files through their owners, writes the requested dumps and sets
// the exit status.
#include <stdexcept>
#include <string>
#include <utility>

namespace varlok {

// A platform operation failed; the message is the machine's own
// ("Illegal function call", "Disk full", ...). A failure of the host system
// under it also says which file and why, for standard error only
// ("HISCORE: Permission denied"): the screen and the trace show what the
// machine showed.
struct MachineFailure : std::runtime_error {
  explicit MachineFailure(const char* message, std::string systemDetail = {})
      : std::runtime_error(message), detail(std::move(systemDetail)) {}
  std::string detail;
};

inline constexpr const char* illegalFunctionCall = "Illegal function call";
inline constexpr const char* overflow = "Overflow";
inline constexpr const char* outOfMemory = "Out of memory";
inline constexpr const char* tooManyFiles = "Too many files";
inline constexpr const char* diskFull = "Disk full";
inline constexpr const char* deviceIoError = "Device I/O Error";

// The run ended in the ordinary way. `why` names the way for the trace:
// "exit", "farewell", "close", "maxPolls" or "signal".
struct ProgramEnd {
  std::string why;
};

}  // namespace varlok
