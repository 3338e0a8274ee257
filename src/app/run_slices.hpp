#pragma once
// The Node.js program runs its run in slices that return to Node's event
// loop between them, so that Node's signal handlers run: a signal stops the
// run at its next step, as the native program's does, and the program then
// ends by that signal.
#include <memory>

#include "app/stop_signals.hpp"
#include "host/host.hpp"
#include "run/run.hpp"

namespace varlok {

// Takes the run, its host and the signals over and returns to the event loop
// for good: the program exits when the run has ended.
[[noreturn]] void playInSlices(std::unique_ptr<Run> run, std::unique_ptr<Host> host,
                               std::unique_ptr<StopSignals> signals);

}  // namespace varlok
