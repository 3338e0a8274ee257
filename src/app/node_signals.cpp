// The stop signals of the Node.js program: Node's own process.on handlers,
// which run on its event loop between the run's slices (app/run_slices.cpp).
#include <emscripten.h>

#include "app/stop_signals.hpp"

namespace varlok {
namespace {

std::atomic<int> first{0};
std::atomic<bool> stopping{false};

EM_JS(void, catchNodeSignals, (), {
  Module.stopSignals = {SIGINT : 2, SIGTERM : 15, SIGHUP : 1};
  Module.onStopSignal = function(name) { Module._varlok_note_signal(Module.stopSignals[name]); };
  for (const name of Object.keys(Module.stopSignals)) process.on(name, Module.onStopSignal);
});

EM_JS(void, releaseNodeSignals, (), {
  for (const name of Object.keys(Module.stopSignals)) process.off(name, Module.onStopSignal);
});

}  // namespace

StopSignals::StopSignals() {
  first = 0;
  stopping = false;
  catchNodeSignals();
}

StopSignals::~StopSignals() { releaseNodeSignals(); }

const std::atomic<bool>& StopSignals::stop() const { return stopping; }

int StopSignals::arrived() const { return first; }

}  // namespace varlok

extern "C" EMSCRIPTEN_KEEPALIVE void varlok_note_signal(int signal) {
  // A second signal during the close changes nothing.
  int none = 0;
  varlok::first.compare_exchange_strong(none, signal);
  varlok::stopping = true;
}
