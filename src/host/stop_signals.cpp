/*
 * Keeps the first stop signal in a flag that stopSignal() hands to whoever polls it, so the
 * handler does no more than one store; the constructor saves the earlier handlers and the
 * destructor puts them back.
 */
#include "host/stop_signals.hpp"

#include <array>

namespace varlok {
namespace {

volatile std::sig_atomic_t arrived = 0;

void note(int signal) {
  // A second signal during the close changes nothing.
  if (arrived == 0) arrived = signal;
}

constexpr std::array<int, 3> stops{SIGINT, SIGTERM, SIGHUP};
std::array<struct sigaction, stops.size()> before{};
struct sigaction pipeBefore {};

}  // namespace

StopSignals::StopSignals() {
  // Cleared before the handlers go in, so a signal caught from then on is not lost.
  arrived = 0;
  struct sigaction catching {};
  catching.sa_handler = note;
  sigemptyset(&catching.sa_mask);
  catching.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < stops.size(); ++i) sigaction(stops[i], &catching, &before[i]);
  struct sigaction ignoring {};
  ignoring.sa_handler = SIG_IGN;
  sigemptyset(&ignoring.sa_mask);
  sigaction(SIGPIPE, &ignoring, &pipeBefore);
}

StopSignals::~StopSignals() {
  for (std::size_t i = 0; i < stops.size(); ++i) sigaction(stops[i], &before[i], nullptr);
  sigaction(SIGPIPE, &pipeBefore, nullptr);
}

int stopSignal() { return arrived; }

}  // namespace varlok
