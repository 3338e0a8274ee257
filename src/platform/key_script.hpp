#pragma once
// Key scripts, the text form of a replay or a recording (docs/key-script.md):
// an optional "seconds SS" line, an optional "hiscore BASE64" line, then lines
// "POLL KEY", poll numbers from 1 and never decreasing, each key named as the
// table of machine keys names it. Lines starting with "#" and blank lines are
// skipped.
#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_list.hpp"

namespace varlok {

struct KeyScript {
  std::optional<int> seconds;
  KeyList keys;
  // The high-score file's bytes when the run started, so that the script
  // replays anywhere; empty when the script has no hiscore line.
  std::vector<std::uint8_t> hiscore{};
  bool operator==(const KeyScript&) const = default;
};

// A malformed script. what() is one line: "FILE:LINE: what is wrong".
struct KeyScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The bounds of a script, so that a device or an endless stream cannot fill
// the memory: a line (without its end) and the whole script, in bytes. 64 MiB
// hold some five million keys, a key every other poll of a ten-million-poll
// run, and are read in a few seconds. The hiscore line may be longer: 6,000
// bytes hold the BASE64 of a high-score file of 4 KiB, 32 of its blocks.
inline constexpr std::size_t longestKeyScriptLine = 1'000;
inline constexpr std::size_t longestHiscoreLine = 6'000;
inline constexpr std::size_t largestHiscoreInScript = 4'096;
inline constexpr std::int64_t largestKeyScript = 64 * 1024 * 1024;

// Reads a script in one pass, a line at a time; a script longer than its
// bound is refused when the reading reaches the bound.
KeyScript readKeyScript(std::istream& in, const std::string& fileName);
void writeKeyScript(std::ostream& out, const KeyScript& script);

// The hiscore line's BASE64 (RFC 4648's alphabet, padded with "="), and the
// bytes it stands for: nothing when the text is not such BASE64.
std::string toBase64(std::span<const std::uint8_t> bytes);
std::optional<std::vector<std::uint8_t>> fromBase64(std::string_view text);

}  // namespace varlok
