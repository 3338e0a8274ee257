/*
 * Pins a 24-bit linear congruential generator to worked numbers: seeding replaces the upper 16
 * bits and keeps the low 8, and each step returns the new state divided by 2^24. A seeded sequence
 * can therefore still depend on the draws made before it.
 */
#include <gtest/gtest.h>

#include "platform/random.hpp"

namespace varlok {
namespace {

TEST(RandomState, SeedingReplacesBitsEightToTwentyThree) {
  RandomState random;
  random.seed(30);
  EXPECT_EQ(random.state, 7685u);  // 30 x 256 + the 5 of program start
  random.state = 0xABCDEFu;
  random.seed(-1);
  EXPECT_EQ(random.state, 0xFFFFEFu);  // -1 is 0xFFFF as 16 bits; bits 0-7 stay
}

TEST(RandomState, NextStepsTheStateAndReturnsItAsAFraction) {
  RandomState random;
  // (5 x 214013 + 1744579) mod 2^24 = 2814644;
  // (2814644 x 214013 + 1744579) mod 2^24 = 2987687.
  EXPECT_EQ(random.next(), 2814644.0f / 16777216.0f);
  EXPECT_EQ(random.state, 2814644u);
  EXPECT_EQ(random.next(), 2987687.0f / 16777216.0f);
  RandomState seeded;
  seeded.seed(30);
  seeded.next();
  EXPECT_EQ(seeded.state, 2267316u);  // (7685 x 214013 + 1744579) mod 2^24
}

TEST(RandomState, ResultsStayBelowOneAndAreExact) {
  RandomState random;
  random.state = 0xFFFFFFu;
  for (int i = 0; i < 100000; ++i) {
    const float r = random.next();
    ASSERT_LT(r, 1.0f);
    ASSERT_GE(r, 0.0f);
    // A float holds 24 significant bits, so state / 2^24 loses nothing and multiplying back gives
    // the state.
    ASSERT_EQ(static_cast<std::uint32_t>(r * 16777216.0f), random.state);
  }
}

}  // namespace
}  // namespace varlok
