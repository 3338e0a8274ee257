#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <vector>

#include "platform/number_format.hpp"

namespace varlok {
namespace {

TEST(NumberFormat, SignPositionSevenDigitsAndOneBlank) {
  struct Case {
    float value;
    const char* text;
  };
  const std::vector<Case> cases = {
      {0.0f, " 0 "},
      {-0.0f, " 0 "},
      {50000.0f, " 50000 "},
      {-5.0f, "-5 "},
      {4.0f, " 4 "},
      {0.5f, " .5 "},
      {-0.25f, "-.25 "},
      {12.5f, " 12.5 "},
      {1234567.0f, " 1234567 "},
      {9999999.0f, " 9999999 "},
      {10000000.0f, " 1E+07 "},
      {12345678.0f, " 1.234568E+07 "},
      {-12345678.0f, "-1.234568E+07 "},
      {1234567.5f, " 1234568 "},  // an eighth digit of 5 rounds up...
      {1234568.5f, " 1234569 "},  // ...even from an even seventh digit
      {1234567.25f, " 1234567 "},
      {99999.99609375f, " 100000 "},  // the carry runs through every digit
      {0.1f, " .1 "},                 // 0.100000001490116...
      {1.0f / 3.0f, " .3333333 "},
      {2.0f / 3.0f, " .6666667 "},
      {1e-7f, " .0000001 "},  // first digit 7 places after the point
      {1.5e-7f, " .00000015 "},
      {1e-8f, " 1E-08 "},
      {-1.25e-20f, "-1.25E-20 "},
      {3.4028235e38f, " 3.402823E+38 "},
      {1e-45f, " 1.401298E-45 "},  // the smallest subnormal
      {std::numeric_limits<float>::infinity(), " Inf "},
      {-std::numeric_limits<float>::infinity(), "-Inf "},
      {std::numeric_limits<float>::quiet_NaN(), " NaN "},
  };
  for (const Case& example : cases) EXPECT_EQ(formatNumber(example.value), example.text) << example.text;
}

// Seven significant digits put the printed value within half a unit of the
// seventh digit: a relative error of at most 5e-7.
TEST(NumberFormat, AnyBitPatternGivesAShortTextThatReadsBackClose) {
  std::mt19937 random(2024);
  for (int count = 0; count < 200000; ++count) {
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    const std::string text = formatNumber(value);
    ASSERT_GE(text.size(), 3u);
    ASSERT_LE(text.size(), 16u) << text;
    ASSERT_TRUE(text.front() == ' ' || text.front() == '-') << text;
    ASSERT_EQ(text.back(), ' ') << text;
    if (!std::isfinite(value)) continue;
    const double read = std::strtod(text.c_str(), nullptr);
    ASSERT_LE(std::fabs(read - value), std::fabs(static_cast<double>(value)) * 5e-7) << text;
  }
}

}  // namespace
}  // namespace varlok
