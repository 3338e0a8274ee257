#include "platform/number_format.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace varlok {

namespace {

constexpr int shownDigits = 7;  // a single shows seven significant digits

// Every float is an exact decimal of at most 112 significant digits (the
// largest subnormals), so 120 digits after the first one write it out exactly:
// the rounding below sees the true eighth digit, never one already rounded.
constexpr int exactDigits = 120;

struct Decimal {
  std::string digits;  // 1-7 significant digits, no trailing zeros
  int exponent = 0;    // of the first digit: value = d.ddd x 10^exponent
};

// The magnitude rounded to seven significant digits, an eighth digit of 5 or
// more rounding up.
Decimal roundedDecimal(float magnitude) {
  // printf, not the floating to_chars, which not every C++ library has (the
  // browser build's lacks it); both C libraries used print the exact decimal.
  char text[exactDigits + 16];
  const int written = std::snprintf(text, sizeof text, "%.*e", exactDigits, static_cast<double>(magnitude));
  const std::string_view exact(text, static_cast<std::size_t>(written));  // "d.ddd...de+XX"
  const std::size_t e = exact.find('e');
  std::string_view exponent = exact.substr(e + 1);
  if (exponent.front() == '+') exponent.remove_prefix(1);
  Decimal result;
  std::from_chars(exponent.data(), exponent.data() + exponent.size(), result.exponent);

  // Eight digits: the seven shown and the one that rounds them.
  std::string digits(1, exact[0]);
  digits.append(exact.substr(2, shownDigits));
  const bool roundUp = digits.back() >= '5';
  digits.pop_back();
  if (roundUp) {
    int at = shownDigits - 1;
    while (at >= 0 && digits[static_cast<std::size_t>(at)] == '9') digits[static_cast<std::size_t>(at--)] = '0';
    if (at >= 0) {
      ++digits[static_cast<std::size_t>(at)];
    } else {  // 9999999 rounded up to 10000000
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      ++result.exponent;
    }
  }
  digits.erase(digits.find_last_not_of('0') + 1);
  result.digits = digits;
  return result;
}

std::string plainForm(const Decimal& decimal) {
  const int length = static_cast<int>(decimal.digits.size());
  if (decimal.exponent < 0) {  // fractions go without a leading zero: .5
    std::string text(1, '.');
    text.append(static_cast<std::size_t>(-decimal.exponent - 1), '0');
    return text.append(decimal.digits);
  }
  const int whole = decimal.exponent + 1;
  if (length <= whole) return decimal.digits + std::string(static_cast<std::size_t>(whole - length), '0');
  return decimal.digits.substr(0, static_cast<std::size_t>(whole)) + "." +
         decimal.digits.substr(static_cast<std::size_t>(whole));
}

std::string exponentForm(const Decimal& decimal) {
  std::string text(1, decimal.digits[0]);
  if (decimal.digits.size() > 1) text.append(1, '.').append(decimal.digits, 1);
  const int size = std::abs(decimal.exponent);  // at most 45 for a single
  text += decimal.exponent < 0 ? "E-" : "E+";
  text += static_cast<char>('0' + size / 10);
  text += static_cast<char>('0' + size % 10);
  return text;
}

}  // namespace

// The machine's own singles have no infinities and no NaN; should one ever
// reach the printer it is written as a word in the usual frame (" Inf ",
// "-Inf ", " NaN "), and negative zero as 0.
std::string formatNumber(float value) {
  if (std::isnan(value)) return " NaN ";
  const std::string sign = value < 0 ? "-" : " ";
  if (std::isinf(value)) return sign + "Inf ";
  if (value == 0) return " 0 ";

  const Decimal decimal = roundedDecimal(std::fabs(value));
  // Plain digits while at most seven stand before the point and the first
  // significant one at most seven places after it.
  const bool plain = decimal.exponent >= -shownDigits && decimal.exponent < shownDigits;
  return sign + (plain ? plainForm(decimal) : exponentForm(decimal)) + " ";
}

}  // namespace varlok
