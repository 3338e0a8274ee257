#pragma once
// The signals that ask a run to stop — SIGINT, SIGTERM and SIGHUP — caught,
// so that the run can end at its next frame boundary and close its files as
// at any other end. While they are caught a closed pipe is a failed write
// (EPIPE), reported like any other, not the end of the program.
#include <csignal>

namespace varlok {

class StopSignals {
 public:
  // Catches them until it goes, then puts back what was there before.
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
};

// The signal that asked the run to stop, or 0. Hosts that wait (a paused
// window) stop waiting when it is set.
int stopSignal();

}  // namespace varlok
