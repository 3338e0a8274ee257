#pragma once
// Key scripts, the text form of a replay or a recording (docs/key-script.md):
// an optional "seconds SS" line, then lines "POLL KEY", poll numbers from 1 and
// never decreasing, each key named as the table of machine keys names it.
// Lines starting with "#" and blank lines are skipped.
#include <istream>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/keyboard.hpp"

namespace varlok {

struct KeyScript {
  std::optional<int> seconds;
  std::vector<KeyEvent> keys;
  bool operator==(const KeyScript&) const = default;
};

// A malformed script. what() is one line: "FILE:LINE: what is wrong".
struct KeyScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

KeyScript readKeyScript(std::istream& in, const std::string& fileName);
void writeKeyScript(std::ostream& out, const KeyScript& script);

}  // namespace varlok
