#pragma once
// The signals that ask a run to stop — SIGINT, SIGTERM and SIGHUP — caught by
// main() for the whole process, so that the run ends at its next step and
// closes its files as at any other end. While they are caught a closed pipe
// is a failed write (EPIPE), reported like any other, not the end of the
// program.
#include <atomic>

namespace varlok {

class StopSignals {
 public:
  // Catches them until it goes, then puts back what was there before.
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Set once one has arrived: the run's stop request, which hosts that wait
  // (a paused window) heed too.
  const std::atomic<bool>& stop() const;
  // The signal that arrived first, or 0.
  int arrived() const;
};

}  // namespace varlok
