#include "app/run_slices.hpp"

#include <emscripten.h>

#include <chrono>
#include <csignal>
#include <utility>

namespace varlok {
namespace {

// A slice lasts about this long: short enough for a signal to be seen at
// once, long enough that going back to the event loop costs nothing.
constexpr auto sliceLength = std::chrono::milliseconds(20);
// Steps between looks at the clock.
constexpr int stepsBetweenClocks = 256;

struct Slices {
  std::unique_ptr<Run> run;
  std::unique_ptr<Host> host;
  std::unique_ptr<StopSignals> signals;
};

Slices& slices() {
  static Slices all;
  return all;
}

EM_JS(void, sliceOnEventLoop, (), {
  const slice = function() {
    if (Module._varlok_slice()) setImmediate(slice);
  };
  setImmediate(slice);
});

// Node's signal names, to end by the signal when Node's own handler is back.
EM_JS(void, endBySignal, (int signal), {
  const name = {1 : 'SIGHUP', 2 : 'SIGINT', 15 : 'SIGTERM'}[signal];
  process.kill(process.pid, name);
});

}  // namespace

void playInSlices(std::unique_ptr<Run> run, std::unique_ptr<Host> host, std::unique_ptr<StopSignals> signals) {
  Slices& s = slices();
  s.run = std::move(run);
  s.host = std::move(host);
  s.signals = std::move(signals);
  s.run->begin(*s.host);
  sliceOnEventLoop();
  emscripten_exit_with_live_runtime();
}

}  // namespace varlok

// One slice of the run; 0 once it has ended and the program is on its way out.
extern "C" EMSCRIPTEN_KEEPALIVE int varlok_slice() {
  using namespace varlok;
  Slices& s = slices();
  const auto until = std::chrono::steady_clock::now() + sliceLength;
  for (int step = 1;; ++step) {
    if (!s.run->advance(s.signals->stop())) break;
    if (step % stepsBetweenClocks == 0 && std::chrono::steady_clock::now() > until) return 1;
  }
  const int status = s.run->finish();
  const int stoppedBy = s.signals->arrived();
  s.run.reset();
  // Node's own handlers are back before the signal is raised again.
  s.signals.reset();
  if (stoppedBy != 0 && status == 0) endBySignal(stoppedBy);
  emscripten_force_exit(status);
  return 0;
}
