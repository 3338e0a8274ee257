#pragma once
// A claim sent to the server: a player's name, a score and the key script
// that is to show it, read from the JSON body of POST /api/games
// ({"name": ..., "score": ..., "keys": ..., "hiscore": ...}). Nothing in it is
// trusted: whatever is wrong is refused in one line.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/key_script.hpp"

namespace varlok {

struct Claim {
  std::string name;
  std::int64_t score = 0;
  // With the high-score bytes it starts from, from its hiscore line or the
  // "hiscore" member.
  KeyScript script;
};

// A body that is no claim; what() is one line, shown to the sender.
struct BadClaim : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A name is plain text: 1 to 24 characters of printable ASCII (32-126),
// shown everywhere as the text it is.
inline constexpr std::size_t longestName = 24;
bool isPlainName(std::string_view name);

Claim readClaim(std::string_view body);

}  // namespace varlok
