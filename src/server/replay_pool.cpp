/*
 * Hands replays from submit to a fixed set of worker threads through a line guarded by one mutex,
 * with each verdict coming back in a future.
 */
#include "server/replay_pool.hpp"

namespace varlok {

ReplayPool::ReplayPool(std::size_t workers, std::size_t waiting) : waiting_(waiting) {
  for (std::size_t i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
}

ReplayPool::~ReplayPool() {
  {
    const std::lock_guard lock(mutex_);
    closing_ = true;
  }
  arrived_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

std::optional<std::future<Verdict>> ReplayPool::submit(std::function<Verdict()> replay) {
  std::packaged_task<Verdict()> task(std::move(replay));
  auto verdict = task.get_future();
  {
    const std::lock_guard lock(mutex_);
    // Counts only the waiting ones; a replay being run has left the line.
    if (line_.size() >= waiting_) return std::nullopt;
    line_.push_back(std::move(task));
  }
  arrived_.notify_one();
  return verdict;
}

void ReplayPool::work() {
  for (;;) {
    std::packaged_task<Verdict()> task;
    {
      std::unique_lock lock(mutex_);
      arrived_.wait(lock, [&] { return closing_ || !line_.empty(); });
      // Closing alone ends no worker: the line is emptied first.
      if (line_.empty()) return;
      task = std::move(line_.front());
      line_.pop_front();
    }
    // Run without the lock. An exception goes into the future.
    task();
  }
}

}  // namespace varlok
