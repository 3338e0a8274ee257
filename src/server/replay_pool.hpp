#pragma once
// The threads that replay claims, apart from those that answer requests, and
// a bounded line of claims waiting for them: a flood of claims fills the line
// and is turned away, while the pages and the lists are still answered.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "server/verify.hpp"

namespace varlok {

class ReplayPool {
 public:
  ReplayPool(std::size_t workers, std::size_t waiting);
  // Finishes the replays begun and those waiting.
  ~ReplayPool();
  ReplayPool(const ReplayPool&) = delete;
  ReplayPool& operator=(const ReplayPool&) = delete;

  // The verdict to come, or nothing when the line is full.
  std::optional<std::future<Verdict>> submit(std::function<Verdict()> replay);

 private:
  void work();

  std::size_t waiting_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::packaged_task<Verdict()>> line_;
  bool closing_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace varlok
