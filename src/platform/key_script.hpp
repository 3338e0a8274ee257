#pragma once
// Key scripts: an optional "seconds SS" line, then lines "POLL KEY", poll
// numbers from 1 and never decreasing. A key is a printable character other
// than space, or a name: Space, Enter, Esc, Tab, Backspace, Ins, Del, Up, Down,
// Left, Right, Home, End, PgUp, PgDn, F1-F10, or Ext:N (character 0 and code N).
// Lines starting with "#" and blank lines are skipped.
#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace varlok {

struct KeyEvent {
  std::int64_t poll = 0;
  std::string key;  // as pollKey returns it
  bool operator==(const KeyEvent&) const = default;
};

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

// The key a name stands for, or nothing for an unknown name.
std::optional<std::string> keyFromName(std::string_view name);
// The name a script writes for a key; empty for a string that is no key of
// the machine's keyboard (a control character without a name, a byte above
// 126, an empty or longer string).
std::string nameOfKey(std::string_view key);

}  // namespace varlok
