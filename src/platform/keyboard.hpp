#pragma once
// The keyboard: a 15-key type-ahead buffer, the poll counter, and the key
// scripts that type keys in at given polls and record the keys a run was given.
//
// A key is what pollKey returns: one character, or two for a key without a
// character (a character 0 and the key's scan code).
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/key_script.hpp"

namespace varlok {

class Keyboard {
 public:
  static constexpr std::size_t capacity = 15;

  // Keys from a script are typed in just before the poll each one names.
  void replay(KeyScript script);
  // From now on every key that enters the buffer is recorded.
  void startRecording();
  // The run ends instead of poll number maxPolls + 1.
  void setMaxPolls(std::int64_t maxPolls) { maxPolls_ = maxPolls; }

  // A key arrives (from the host or a script); a key typed into a full buffer
  // is lost, and so is anything no key script can name (the machine's
  // keyboard has no such key). Returns whether it was taken.
  bool type(std::string key);
  // The next key waiting, or "" when none. Throws ProgramEnd{"maxPolls"} in
  // place of the poll after the last one allowed.
  std::string poll();
  // Every waiting key is dropped (and left out of the recording).
  void flush();

  std::int64_t polls() const { return polls_; }
  std::size_t waiting() const { return buffer_.size(); }
  bool replaying() const { return replaying_; }
  // The recording so far: the keys with the poll before which each arrived.
  const std::vector<KeyEvent>& recording() const { return recording_; }

 private:
  std::deque<std::string> buffer_;
  std::int64_t polls_ = 0;
  std::int64_t maxPolls_ = INT64_MAX;
  std::vector<KeyEvent> script_;
  std::size_t scriptNext_ = 0;
  bool replaying_ = false;
  bool recording_on_ = false;
  std::vector<KeyEvent> recording_;
  std::size_t unrecordedWaiting_ = 0;  // keys typed before the recording began
};

}  // namespace varlok
