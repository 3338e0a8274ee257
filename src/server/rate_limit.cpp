/*
 * admit turns an address into its client with clientOf, refills that client's bucket for the time
 * gone by with filledBy, and takes one request if a whole one is there. The buckets are shared by
 * the request threads under one mutex.
 */
#include "server/rate_limit.hpp"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace varlok {

std::string clientOf(const std::string& address) {
  std::array<unsigned char, 16> bytes{};
  if (inet_pton(AF_INET6, address.c_str(), bytes.data()) != 1) return address;
  char text[INET6_ADDRSTRLEN] = {};
  // An IPv4 address in IPv6 clothes is that IPv4 address.
  constexpr std::array<unsigned char, 12> mapped = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  if (std::equal(mapped.begin(), mapped.end(), bytes.begin())) {
    inet_ntop(AF_INET, bytes.data() + 12, text, sizeof text);
    return text;
  }
  // Clearing the last eight bytes gives all addresses of one network the same text.
  std::fill(bytes.begin() + 8, bytes.end(), 0);
  inet_ntop(AF_INET6, bytes.data(), text, sizeof text);
  return std::string(text) + "/64";
}

double RateLimit::filledBy(const Bucket& bucket, Clock::time_point now) const {
  // Counted in minutes: at 60 a minute, a bucket holding 10 has 15 after five seconds.
  const std::chrono::duration<double, std::ratio<60>> since = now - bucket.filled;
  return std::min<double>(perMinute_, bucket.requests + since.count() * perMinute_);
}

bool RateLimit::admit(const std::string& address, Clock::time_point now) {
  const std::string client = clientOf(address);
  const std::lock_guard lock(mutex_);
  if (buckets_.size() >= forgetAt_) {
    // A full bucket equals a new one, so forgetting it changes nothing. Doubling the limit keeps
    // these sweeps rare.
    std::erase_if(buckets_, [&](const auto& entry) { return filledBy(entry.second, now) >= perMinute_; });
    forgetAt_ = std::max<std::size_t>(4096, 2 * buckets_.size());
  }
  const auto [entry, made] = buckets_.try_emplace(client, Bucket{static_cast<double>(perMinute_), now});
  Bucket& bucket = entry->second;
  bucket.requests = filledBy(bucket, now);
  bucket.filled = now;
  if (bucket.requests < 1) return false;
  bucket.requests -= 1;
  return true;
}

}  // namespace varlok
