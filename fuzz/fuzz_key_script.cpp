// The key-script reader on any text: it either reads a script that writes
// back as the same script, or names the file and line of the first fault on
// one line. It never crashes.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "platform/key_script.hpp"
#include "platform/keys.hpp"

namespace {

void require(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varlok;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  KeyScript script;
  try {
    script = readKeyScript(in, "fuzz.keys");
  } catch (const KeyScriptError& error) {
    const std::string message = error.what();
    require(message.starts_with("fuzz.keys:") && message.find('\n') == std::string::npos);
    return 0;
  }
  require(!script.seconds || (*script.seconds >= 0 && *script.seconds <= 59));
  std::int64_t poll = 1;
  for (const KeyEvent& event : script.keys) {
    require(event.poll >= poll);
    poll = event.poll;
    require(!nameOfKey(event.key).empty());
  }
  std::stringstream written;
  writeKeyScript(written, script);
  require(readKeyScript(written, "written.keys") == script);
  return 0;
}
