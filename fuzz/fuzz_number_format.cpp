// The number format on every single: a sign position, digits, one blank; the
// digits are the value rounded to seven significant digits, halves up, in
// plain form from 1E-07 up to 9999999 and in exponent form outside.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/number_format.hpp"

namespace {

void require(bool holds) {
  if (!holds) std::abort();
}

double powerOfTen(int n) { return std::strtod(("1e" + std::to_string(n)).c_str(), nullptr); }

// The decimal exponent of the first significant digit of x > 0.
int firstDigitOf(double x) {
  int n = static_cast<int>(std::floor(std::log10(x)));
  if (powerOfTen(n + 1) <= x) ++n;
  if (powerOfTen(n) > x) --n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size != sizeof(float)) return 0;
  float value = 0;
  std::memcpy(&value, data, sizeof value);
  const std::string text = varlok::formatNumber(value);

  // The longest: sign, point, six zeros, seven digits, blank (-.0000001234567).
  require(text.size() >= 3 && text.size() <= 16);
  require(text.front() == (value < 0 ? '-' : ' ') && text.back() == ' ');
  if (!std::isfinite(value)) return 0;

  const std::string number = text.substr(1, text.size() - 2);
  require(number.find_first_not_of("0123456789.E+-") == std::string::npos);
  const double shown = std::strtod(number.c_str(), nullptr);
  const double exact = std::fabs(static_cast<double>(value));  // every single is exact in a double
  if (exact == 0) {
    require(number == "0");
    return 0;
  }
  // The unit of the seventh significant digit of what is shown.
  const int firstDigit = firstDigitOf(shown);
  const double unit = powerOfTen(firstDigit - 6);
  const double slack = shown * 1e-15;  // the decimal-to-double conversion of `shown`
  // Within half a unit; a value halfway between is shown rounded up.
  require(std::fabs(shown - exact) <= unit / 2 + slack);
  require(!(std::fabs(std::fabs(shown - exact) - unit / 2) <= slack && shown < exact));
  const bool plain = firstDigit >= -7 && firstDigit <= 6;
  require(plain == (number.find('E') == std::string::npos));
  if (plain && number.find('.') != std::string::npos) require(number.back() != '0');
  return 0;
}
