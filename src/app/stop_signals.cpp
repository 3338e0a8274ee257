/*
 * Records stop signals in file-level variables, because a plain signal handler has no object to
 * reach: the constructor clears them and installs the handlers, note() sets them, the accessors
 * read them. The saved actions are shared as well, so only one StopSignals may exist at a time.
 */
#include "app/stop_signals.hpp"

#include <array>
#include <csignal>

namespace varlok {
namespace {

// Lock-free, so the handler may set them.
std::atomic<int> first{0};
std::atomic<bool> stopping{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

void note(int signal) {
  // A second signal during the close changes nothing.
  int none = 0;
  // Succeeds only while first is 0. It comes before stopping is set, so whoever sees the stop also
  // finds its signal.
  first.compare_exchange_strong(none, signal);
  stopping = true;
}

constexpr std::array<int, 3> stops{SIGINT, SIGTERM, SIGHUP};
std::array<struct sigaction, stops.size()> before{};
struct sigaction pipeBefore {};

}  // namespace

StopSignals::StopSignals() {
  first = 0;
  stopping = false;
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

const std::atomic<bool>& StopSignals::stop() const { return stopping; }

int StopSignals::arrived() const { return first; }

}  // namespace varlok
