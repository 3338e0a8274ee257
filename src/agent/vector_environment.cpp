#include "agent/vector_environment.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

namespace varlok {
namespace {

void relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// A batch step takes microseconds, far less than a thread takes to wake from
// sleep, so a waiting thread first spins a while, then keeps giving way to
// other threads (on a busy machine the one it waits for may be among them),
// and sleeps only after that.
constexpr int spins = 64;
constexpr auto giveWayFor = std::chrono::microseconds(50);

std::uint32_t awaitChange(const std::atomic<std::uint32_t>& value, std::uint32_t old) {
  for (int spin = 0; spin < spins; ++spin) {
    const std::uint32_t now = value.load(std::memory_order_acquire);
    if (now != old) return now;
    relax();
  }
  const auto until = std::chrono::steady_clock::now() + giveWayFor;
  do {
    const std::uint32_t now = value.load(std::memory_order_acquire);
    if (now != old) return now;
    std::this_thread::yield();
  } while (std::chrono::steady_clock::now() < until);
  value.wait(old, std::memory_order_acquire);
  return value.load(std::memory_order_acquire);
}

}  // namespace

// Runs a job on items 0 to count-1 with the calling thread and the crew's
// threads, each taking the next item nobody has taken, and returns when every
// item is done. A thread slow to wake (on a busy machine) takes nothing, and
// the others do its share instead of waiting for it.
class VectorEnvironment::Crew {
 public:
  Crew(int threads, int items) : items_(static_cast<std::uint32_t>(items)), failures_(items_) {
    for (int thread = 1; thread < threads; ++thread) threads_.emplace_back([this] { work(); });
  }
  ~Crew() {
    stopping_.store(true, std::memory_order_relaxed);
    round_.fetch_add(1, std::memory_order_release);
    round_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  int threads() const { return static_cast<int>(threads_.size()) + 1; }

  void run(const std::function<void(int)>& job) {
    job_ = &job;
    done_.store(0, std::memory_order_relaxed);
    const std::uint32_t round = round_.load(std::memory_order_relaxed) + 1;
    ticket_.store(std::uint64_t{round} << 32, std::memory_order_release);
    round_.store(round, std::memory_order_release);
    round_.notify_all();
    takeItems(round);
    for (std::uint32_t done = done_.load(std::memory_order_acquire); done != items_;) {
      done = awaitChange(done_, done);
    }
    for (std::exception_ptr& failure : failures_) {
      if (failure) std::rethrow_exception(std::exchange(failure, nullptr));
    }
  }

 private:
  // Items of this round until none is left. An item is taken by moving the
  // ticket on, which fails once the round is over, so a late thread never
  // runs an item twice or a job that has gone.
  void takeItems(std::uint32_t round) {
    for (;;) {
      std::uint64_t ticket = ticket_.load(std::memory_order_acquire);
      std::uint32_t item = 0;
      do {
        item = static_cast<std::uint32_t>(ticket);
        if (ticket >> 32 != round || item >= items_) return;
      } while (
          !ticket_.compare_exchange_weak(ticket, ticket + 1, std::memory_order_acq_rel, std::memory_order_acquire));
      try {
        (*job_)(static_cast<int>(item));
      } catch (...) {
        failures_[item] = std::current_exception();
      }
      if (done_.fetch_add(1, std::memory_order_acq_rel) + 1 == items_) done_.notify_one();
    }
  }

  void work() {
    std::uint32_t seen = 0;
    for (;;) {
      seen = awaitChange(round_, seen);
      if (stopping_.load(std::memory_order_relaxed)) return;
      takeItems(seen);
    }
  }

  const std::uint32_t items_;
  std::vector<std::thread> threads_;
  std::atomic<std::uint32_t> round_{0};
  std::atomic<std::uint64_t> ticket_{0};  // the round in the high half, the next item in the low
  std::atomic<std::uint32_t> done_{0};
  std::atomic<bool> stopping_{false};
  const std::function<void(int)>* job_ = nullptr;
  std::vector<std::exception_ptr> failures_;  // by item
};

namespace {

std::vector<Environment> environments(int count, const EnvironmentOptions& options) {
  if (count < 1) throw std::invalid_argument("a batch of " + std::to_string(count) + " environments: at least 1");
  // Copies of one, so that they share the episodes' starts.
  return std::vector<Environment>(static_cast<std::size_t>(count), Environment(options));
}

int threadsFor(int count) {
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  return std::min(count, cores);
}

}  // namespace

VectorEnvironment::VectorEnvironment(int count, const EnvironmentOptions& options)
    : environments_(environments(count, options)), crew_(std::make_unique<Crew>(threadsFor(count), count)) {}

VectorEnvironment::~VectorEnvironment() = default;

int VectorEnvironment::threads() const { return crew_->threads(); }

void VectorEnvironment::write(int i, const Transition& t, const BatchOut& out) const {
  const auto row = static_cast<std::size_t>(i);
  const Episode& episode = environments_[row].episode();
  episode.observe(out.observations.subspan(row * observationSize).first<observationSize>());
  if (!out.screens.empty()) {
    const auto screen = episode.screen();
    std::copy(screen.begin(), screen.end(), out.screens.begin() + static_cast<std::ptrdiff_t>(row * screen.size()));
  }
  out.rewards[row] = t.reward;
  out.terminated[row] = t.terminated;
  out.truncated[row] = t.truncated;
  out.polls[row] = t.polls;
}

void VectorEnvironment::reset(std::uint64_t seed, const BatchOut& out) {
  const std::function<void(int)> job = [&](int i) {
    Environment& environment = environments_[static_cast<std::size_t>(i)];
    environment.reset(seed + static_cast<std::uint64_t>(i));
    write(i, {.polls = environment.episode().machine().polls()}, out);
  };
  crew_->run(job);
  started_ = true;
}

void VectorEnvironment::step(std::span<const Action> actions, const BatchOut& out) {
  if (!started_) throw std::logic_error("call reset() before step()");
  if (actions.size() != environments_.size()) {
    throw std::invalid_argument(std::to_string(actions.size()) + " actions for " + std::to_string(size()) +
                                " environments");
  }
  const std::function<void(int)> job = [&](int i) {
    Environment& environment = environments_[static_cast<std::size_t>(i)];
    if (environment.ended()) {
      environment.reset(environment.seed() + static_cast<std::uint64_t>(size()));
      write(i, {.polls = environment.episode().machine().polls()}, out);
    } else {
      write(i, environment.step(actions[static_cast<std::size_t>(i)]), out);
    }
  };
  crew_->run(job);
}

}  // namespace varlok
