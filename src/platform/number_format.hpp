#pragma once
// The machine's number format: a sign position, the digits rounded to seven
// significant digits, one blank; exponent form for very large or small values.
#include <string>

namespace varlok {

std::string formatNumber(float value);

}  // namespace varlok
