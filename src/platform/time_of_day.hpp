#pragma once
// The time of day as the machine's clock reads it: "hh:mm:ss", read to
// hundredths, half a second or more rounding the seconds up and carrying into
// the minutes and hours, so the last half second before midnight reads 24:00:00.
#include <cstdint>
#include <cstdio>
#include <string>

namespace varlok {

inline std::string formatTimeOfDay(std::int64_t hundredthsSinceMidnight) {
  const std::int64_t seconds = (hundredthsSinceMidnight + 50) / 100;
  char text[24];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(seconds / 3600 % 100),
                static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  return text;
}

}  // namespace varlok
