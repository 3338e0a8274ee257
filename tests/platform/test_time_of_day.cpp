/*
 * Checks that a time given in hundredths of a second is shown as hours, minutes and seconds,
 * rounded to the nearest second.
 */
#include <gtest/gtest.h>

#include "platform/time_of_day.hpp"

namespace varlok {
namespace {

constexpr std::int64_t at(int hours, int minutes, int seconds, int hundredths) {
  return ((hours * 60LL + minutes) * 60 + seconds) * 100 + hundredths;
}

TEST(TimeOfDay, HalfASecondOrMoreRoundsUpAndCarries) {
  // The carry can run through to the hours, and the day's last half second shows 24:00:00, not
  // 00:00:00.
  const std::pair<std::int64_t, const char*> cases[] = {
      {at(0, 0, 0, 0), "00:00:00"},     {at(0, 0, 0, 49), "00:00:00"},    {at(0, 0, 0, 50), "00:00:01"},
      {at(12, 34, 56, 49), "12:34:56"}, {at(12, 34, 56, 50), "12:34:57"}, {at(0, 59, 59, 50), "01:00:00"},
      {at(23, 59, 59, 49), "23:59:59"}, {at(23, 59, 59, 50), "24:00:00"},
  };
  for (const auto& [hundredths, text] : cases) EXPECT_EQ(formatTimeOfDay(hundredths), text) << hundredths;
}

}  // namespace
}  // namespace varlok
