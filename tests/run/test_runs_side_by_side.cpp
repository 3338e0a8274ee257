// Two runs in one process, on two threads, one stopped from outside: each
// ends as its own, and neither leaves a signal handler behind (a run catches
// no signal; main does).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "run/run.hpp"

namespace varlok {
namespace {

struct sigaction handlerOf(int signal) {
  struct sigaction now {};
  sigaction(signal, nullptr, &now);
  return now;
}

TEST(RunsSideBySide, OneStoppedTheOtherOnItsOwnAndNoHandlerLeftBehind) {
  const auto before = handlerOf(SIGINT);
  const KeyScript idle{45, {{1, "y"}, {1, " "}}};
  std::atomic<bool> stop{false};
  End stoppedEnd = End::exit;
  End ownEnd = End::exit;
  std::thread stopped([&] {
    varlok::Run run({.script = idle, .hiscoreInMemory = std::vector<std::uint8_t>{}, .maxPolls = 1'000'000'000'000});
    NullHost host;
    run.play(host, stop);
    stoppedEnd = run.end().why;
  });
  std::thread own([&] {
    varlok::Run run({.script = idle, .hiscoreInMemory = std::vector<std::uint8_t>{}, .maxPolls = 5000});
    NullHost host;
    run.play(host);
    ownEnd = run.end().why;
  });
  own.join();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  stop = true;
  stopped.join();
  EXPECT_EQ(stoppedEnd, End::signal);
  EXPECT_EQ(ownEnd, End::maxPolls);
  EXPECT_EQ(handlerOf(SIGINT).sa_handler, before.sa_handler);
  EXPECT_EQ(handlerOf(SIGTERM).sa_handler, SIG_DFL);
}

}  // namespace
}  // namespace varlok
