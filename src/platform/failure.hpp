#pragma once
// How the machine refuses an operation. The game traps no error: a refusal
// ends the run with the machine's own message, which the machine prints where
// the cursor stands. Refusals are values, never exceptions, so the game's
// path needs no exception support in any build.
#include <concepts>
#include <string>
#include <type_traits>

namespace varlok {

// What an operation of the screen, the speaker or a file says: nothing (it
// was done) or the machine's message ("Illegal function call", ...).
using Refusal = const char*;

inline constexpr Refusal illegalFunctionCall = "Illegal function call";
inline constexpr Refusal overflow = "Overflow";
inline constexpr Refusal outOfMemory = "Out of memory";
inline constexpr Refusal tooManyFiles = "Too many files";
inline constexpr Refusal diskFull = "Disk full";
inline constexpr Refusal deviceIoError = "Device I/O Error";

// A refusal that ended the run. A failure of the host system under a file
// also says which file and why, for standard error only ("HISCORE:
// Permission denied"): the screen and the trace show what the machine showed.
struct MachineFailure {
  std::string message;
  std::string detail;
  bool operator==(const MachineFailure&) const = default;
};

template <class Archive, class Failure>
requires std::same_as<std::remove_const_t<Failure>, MachineFailure>
void transfer(Archive& a, Failure& f) { a(f.message), a(f.detail); }

}  // namespace varlok
