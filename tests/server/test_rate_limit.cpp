// A client may spend a minute's requests at once, then one more each time the
// bucket refills; clients have buckets of their own, one per IPv6 network.
#include <gtest/gtest.h>

#include <string>

#include "server/rate_limit.hpp"

namespace varlok {
namespace {

using namespace std::chrono_literals;

TEST(RateLimit, AMinutesRequestsAtOnceThenAsTheBucketRefills) {
  RateLimit limit(30);
  const auto start = RateLimit::Clock::time_point{} + 1h;
  for (int i = 0; i < 30; ++i) EXPECT_TRUE(limit.admit("10.0.0.1", start)) << i;
  EXPECT_FALSE(limit.admit("10.0.0.1", start));
  EXPECT_TRUE(limit.admit("10.0.0.2", start));
  // One request every two seconds.
  EXPECT_FALSE(limit.admit("10.0.0.1", start + 1900ms));
  EXPECT_TRUE(limit.admit("10.0.0.1", start + 2s));
  EXPECT_FALSE(limit.admit("10.0.0.1", start + 2s));
  // A refused request costs nothing; a full bucket holds no more than full.
  EXPECT_TRUE(limit.admit("10.0.0.1", start + 4s));
  for (int i = 0; i < 30; ++i) EXPECT_TRUE(limit.admit("10.0.0.1", start + 1h)) << i;
  EXPECT_FALSE(limit.admit("10.0.0.1", start + 1h));
}

TEST(RateLimit, OneBucketForAnIpv4AddressAndForAnIpv6Network) {
  const std::pair<std::string, std::string> clients[] = {
      {"192.0.2.7", "192.0.2.7"},
      {"::ffff:192.0.2.7", "192.0.2.7"},
      {"2001:db8:1:2:3:4:5:6", "2001:db8:1:2::/64"},
      {"2001:db8:1:2:ffff::1", "2001:db8:1:2::/64"},
      {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
      {"::1", "::/64"},
  };
  for (const auto& [address, client] : clients) EXPECT_EQ(clientOf(address), client) << address;

  RateLimit limit(1);
  const auto now = RateLimit::Clock::time_point{} + 1h;
  EXPECT_TRUE(limit.admit("2001:db8:1:2::1", now));
  EXPECT_FALSE(limit.admit("2001:db8:1:2::2", now));
  EXPECT_TRUE(limit.admit("2001:db8:1:3::1", now));
}

// Buckets that filled up again are forgotten, so passing clients do not add
// up.
TEST(RateLimit, ManyClientsComeAndGo) {
  RateLimit limit(60);
  auto now = RateLimit::Clock::time_point{} + 1h;
  for (int wave = 0; wave < 20; ++wave, now += 2min) {
    for (int client = 0; client < 5000; ++client) {
      ASSERT_TRUE(limit.admit(
          "10." + std::to_string(wave) + "." + std::to_string(client / 256) + "." + std::to_string(client % 256), now));
    }
  }
  EXPECT_LE(limit.clientsKept(), 2 * 5000u);
}

}  // namespace
}  // namespace varlok
