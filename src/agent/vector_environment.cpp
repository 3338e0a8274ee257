#include "agent/vector_environment.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

namespace varlok {

// Runs a job on items 0 to count-1: begin() wakes the crew's threads, which
// take items as they come, each the next item nobody has taken; end() has
// the calling thread take items too, and returns when every item is done.
// A thread slow to wake (on a busy machine) takes nothing, and the others
// do its share instead of waiting for it. Between rounds the threads sleep
// on a condition variable: spinning a while before sleeping made no batch
// faster in bench_agent and bench_python.py, and takes processor time from
// whatever else runs.
class VectorEnvironment::Crew {
 public:
  Crew(int threads, int items) : items_(static_cast<std::uint32_t>(items)), failures_(items_) {
    for (int thread = 1; thread < threads; ++thread) threads_.emplace_back([this] { work(); });
  }
  ~Crew() {
    {
      const std::scoped_lock lock(mutex_);
      stopping_ = true;
    }
    begun_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  int threads() const { return static_cast<int>(threads_.size()) + 1; }

  void begin(std::function<void(int)> job) {
    // Every item of the round before is done: no thread runs the job now.
    job_ = std::move(job);
    finished_.store(0, std::memory_order_relaxed);
    {
      const std::scoped_lock lock(mutex_);
      ++round_;
      ticket_.store(std::uint64_t{round_} << 32, std::memory_order_relaxed);
    }
    if (!threads_.empty()) begun_.notify_all();
  }

  void end() {
    // Only this thread changes the round.
    takeItems(round_);
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return finished_.load(std::memory_order_acquire) == items_; });
    lock.unlock();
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
        job_(static_cast<int>(item));
      } catch (...) {
        failures_[item] = std::current_exception();
      }
      if (finished_.fetch_add(1, std::memory_order_acq_rel) + 1 == items_) {
        const std::scoped_lock lock(mutex_);
        done_.notify_all();
      }
    }
  }

  void work() {
    std::uint32_t seen = 0;
    for (;;) {
      {
        std::unique_lock lock(mutex_);
        begun_.wait(lock, [&] { return stopping_ || round_ != seen; });
        if (stopping_) return;
        seen = round_;
      }
      takeItems(seen);
    }
  }

  const std::uint32_t items_;
  std::function<void(int)> job_;
  std::mutex mutex_;
  std::condition_variable begun_;         // a round began, or the crew stops
  std::condition_variable done_;          // every item of the round is done
  std::uint32_t round_ = 0;               // under the mutex
  bool stopping_ = false;                 // under the mutex
  std::atomic<std::uint64_t> ticket_{0};  // the round in the high half, the next item in the low
  std::atomic<std::uint32_t> finished_{0};
  std::vector<std::exception_ptr> failures_;  // by item
  std::vector<std::thread> threads_;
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

BatchResults::BatchResults(int n, const Environment& like)
    : count(static_cast<std::size_t>(n)),
      states(like.options().observation.kind == ObservationKind::state ? count * like.observationSize() : 0),
      pictures(states.empty() ? count * like.observationSize() : 0),
      rewards(count),
      terminated(new bool[count]{}),
      truncated(new bool[count]{}),
      polls(count),
      guns(count),
      gunLost(new bool[count]{}),
      returns(count),
      lengths(count),
      times(count),
      began(new bool[count]{}),
      seeds(count) {}

BatchOut BatchResults::out() {
  return {.states = states,
          .pictures = pictures,
          .rewards = rewards,
          .terminated = {terminated.get(), count},
          .truncated = {truncated.get(), count},
          .polls = polls,
          .guns = guns,
          .gunLost = {gunLost.get(), count},
          .returns = returns,
          .lengths = lengths,
          .times = times,
          .began = {began.get(), count},
          .seeds = seeds};
}

VectorEnvironment::VectorEnvironment(int count, const EnvironmentOptions& options)
    : environments_(environments(count, options)), crew_(std::make_unique<Crew>(threadsFor(count), count)) {}

VectorEnvironment::~VectorEnvironment() {
  // A step sent and never received finishes before the environments go;
  // its failures have nobody left to tell.
  if (sent_) {
    try {
      crew_->end();
    } catch (...) {
    }
  }
}

int VectorEnvironment::threads() const { return crew_->threads(); }

void VectorEnvironment::notSent() const {
  if (sent_) throw std::logic_error("a step was sent: receive it first");
}

const Environment& VectorEnvironment::at(int i) const {
  notSent();
  return environments_.at(static_cast<std::size_t>(i));
}

void VectorEnvironment::writeObservation(int i, const BatchOut& out) const {
  const Environment& environment = environments_[static_cast<std::size_t>(i)];
  const std::size_t size = environment.observationSize();
  const std::size_t row = static_cast<std::size_t>(i) * size;
  if (out.states.empty()) {
    environment.observe(out.pictures.subspan(row, size));
  } else {
    environment.observe(out.states.subspan(row, size));
  }
}

void VectorEnvironment::writeStart(int i, const BatchOut& out) const {
  const auto row = static_cast<std::size_t>(i);
  const Environment& environment = environments_[row];
  writeObservation(i, out);
  out.rewards[row] = 0;
  out.terminated[row] = false;
  out.truncated[row] = false;
  out.polls[row] = environment.episode().machine().polls();
  out.guns[row] = environment.episode().guns();
  out.gunLost[row] = false;
  out.returns[row] = 0;
  out.lengths[row] = 0;
  out.times[row] = 0;
  out.began[row] = true;
  out.seeds[row] = environment.seed();
}

void VectorEnvironment::writeStep(int i, const Transition& t, const BatchOut& out) const {
  const auto row = static_cast<std::size_t>(i);
  const Environment& environment = environments_[row];
  writeObservation(i, out);
  out.rewards[row] = t.reward;
  out.terminated[row] = t.terminated;
  out.truncated[row] = t.truncated;
  out.polls[row] = t.polls;
  out.guns[row] = environment.episode().guns();
  out.gunLost[row] = t.gunsLost > 0;
  const bool ended = t.terminated || t.truncated;
  out.returns[row] = ended ? environment.episodeReturn() : 0;
  out.lengths[row] = ended ? environment.steps() : 0;
  out.times[row] = ended ? environment.episodeTime() : 0;
  out.began[row] = false;
  out.seeds[row] = 0;
}

void VectorEnvironment::reset(std::span<const std::uint64_t> seeds, std::span<const bool> which, const BatchOut& out) {
  notSent();
  if (seeds.size() != environments_.size() || (!which.empty() && which.size() != environments_.size())) {
    throw std::invalid_argument("a seed and a choice for each of the " + std::to_string(size()) + " environments");
  }
  if (!started_ && !which.empty() && !std::all_of(which.begin(), which.end(), std::identity{})) {
    throw std::logic_error("the first reset resets every environment");
  }
  crew_->begin([&](int i) {
    const auto row = static_cast<std::size_t>(i);
    Environment& environment = environments_[row];
    if (which.empty() || which[row]) {
      environment.reset(seeds[row]);
      writeStart(i, out);
    } else {
      writeObservation(i, out);
      out.polls[row] = environment.episode().machine().polls();
      out.guns[row] = environment.episode().guns();
      out.began[row] = false;
      out.seeds[row] = 0;
    }
  });
  crew_->end();
  started_ = true;
}

void VectorEnvironment::send(std::span<const Action> actions, const BatchOut& out) {
  notSent();
  if (!started_) throw std::logic_error("call reset() before step()");
  if (actions.size() != environments_.size()) {
    throw std::invalid_argument(std::to_string(actions.size()) + " actions for " + std::to_string(size()) +
                                " environments");
  }
  actions_.assign(actions.begin(), actions.end());
  crew_->begin([this, out](int i) {
    Environment& environment = environments_[static_cast<std::size_t>(i)];
    if (environment.ended()) {
      environment.reset(environment.seed() + static_cast<std::uint64_t>(size()));
      writeStart(i, out);
    } else {
      writeStep(i, environment.step(actions_[static_cast<std::size_t>(i)]), out);
    }
  });
  sent_ = true;
}

void VectorEnvironment::receive() {
  if (!sent_) throw std::logic_error("no step was sent");
  sent_ = false;
  crew_->end();
}

void VectorEnvironment::step(std::span<const Action> actions, const BatchOut& out) {
  send(actions, out);
  receive();
}

}  // namespace varlok
