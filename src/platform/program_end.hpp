#pragma once
// Every way a run ends, one value with one spelling for the trace.
#include <string_view>

namespace varlok {

enum class End : unsigned char {
  exit,      // the exit key during play
  farewell,  // the farewell, from the title or game over
  close,     // the window was closed
  maxPolls,  // the poll limit came
  signal,    // SIGINT, SIGTERM or SIGHUP: a clean close
  error,     // a refusal of the machine, or a failure of an output or of the host
};

constexpr std::string_view nameOf(End end) {
  switch (end) {
    case End::exit:
      return "exit";
    case End::farewell:
      return "farewell";
    case End::close:
      return "close";
    case End::maxPolls:
      return "maxPolls";
    case End::signal:
      return "signal";
    case End::error:
      break;
  }
  return "error";
}

}  // namespace varlok
