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

// Runs a job in parts, part 0 on the calling thread and each other part on a
// thread of its own, and returns when every part is done.
class VectorEnvironment::Crew {
 public:
  explicit Crew(int parts) : failures_(static_cast<std::size_t>(parts)) {
    for (int part = 1; part < parts; ++part) threads_.emplace_back([this, part] { work(part); });
  }
  ~Crew() {
    stopping_ = true;
    round_.fetch_add(1, std::memory_order_release);
    round_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  int parts() const { return static_cast<int>(failures_.size()); }

  void run(const std::function<void(int)>& job) {
    job_ = &job;
    pending_.store(static_cast<std::uint32_t>(threads_.size()), std::memory_order_relaxed);
    round_.fetch_add(1, std::memory_order_release);
    round_.notify_all();
    attempt(0);
    for (std::uint32_t left = pending_.load(std::memory_order_acquire); left != 0;) left = awaitChange(pending_, left);
    for (std::exception_ptr& failure : failures_) {
      if (failure) std::rethrow_exception(std::exchange(failure, nullptr));
    }
  }

 private:
  void attempt(int part) {
    try {
      (*job_)(part);
    } catch (...) {
      failures_[static_cast<std::size_t>(part)] = std::current_exception();
    }
  }

  void work(int part) {
    std::uint32_t seen = 0;
    for (;;) {
      seen = awaitChange(round_, seen);
      if (stopping_) return;
      attempt(part);
      if (pending_.fetch_sub(1, std::memory_order_acq_rel) == 1) pending_.notify_one();
    }
  }

  std::vector<std::thread> threads_;
  std::atomic<std::uint32_t> round_{0};
  std::atomic<std::uint32_t> pending_{0};
  const std::function<void(int)>* job_ = nullptr;
  bool stopping_ = false;
  std::vector<std::exception_ptr> failures_;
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
    : environments_(environments(count, options)), crew_(std::make_unique<Crew>(threadsFor(count))) {}

VectorEnvironment::~VectorEnvironment() = default;

int VectorEnvironment::threads() const { return crew_->parts(); }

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
  const std::function<void(int)> job = [&](int part) {
    const int n = size();
    for (int i = part * n / threads(); i < (part + 1) * n / threads(); ++i) {
      Environment& environment = environments_[static_cast<std::size_t>(i)];
      environment.reset(seed + static_cast<std::uint64_t>(i));
      write(i, {.polls = environment.episode().machine().polls()}, out);
    }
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
  const std::function<void(int)> job = [&](int part) {
    const int n = size();
    for (int i = part * n / threads(); i < (part + 1) * n / threads(); ++i) {
      Environment& environment = environments_[static_cast<std::size_t>(i)];
      if (environment.ended()) {
        environment.reset(environment.seed() + static_cast<std::uint64_t>(n));
        write(i, {.polls = environment.episode().machine().polls()}, out);
      } else {
        write(i, environment.step(actions[static_cast<std::size_t>(i)]), out);
      }
    }
  };
  crew_->run(job);
}

}  // namespace varlok
