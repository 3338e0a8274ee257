#pragma once
// The requests each client may make: a bucket of `perMinute` requests for
// each, filled again at that pace, so a client may also spend a minute's
// worth at once. A client is an IPv4 address, or the /64 network of an IPv6
// one (what one host is given). Buckets filled up again are forgotten.
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace varlok {

class RateLimit {
 public:
  using Clock = std::chrono::steady_clock;

  explicit RateLimit(int perMinute) : perMinute_(perMinute) {}

  // Whether a request of the client at `address` may go ahead; one that may
  // is counted.
  bool admit(const std::string& address, Clock::time_point now);

  int perMinute() const { return perMinute_; }
  // The clients whose buckets are kept.
  std::size_t clientsKept() {
    const std::lock_guard lock(mutex_);
    return buckets_.size();
  }

 private:
  struct Bucket {
    double requests;
    Clock::time_point filled;
  };
  double filledBy(const Bucket& bucket, Clock::time_point now) const;

  int perMinute_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
  std::size_t forgetAt_ = 4096;
};

// The client an address stands for, as the buckets are kept.
std::string clientOf(const std::string& address);

}  // namespace varlok
