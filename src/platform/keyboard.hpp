#pragma once
// The keyboard: a 15-key type-ahead buffer, the poll counter, the keys a
// replay types in at given polls, and the recording of the keys a run was
// given. A key is what pollKey returns (platform/keys.hpp).
#include <algorithm>
#include <concepts>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/key_list.hpp"

namespace varlok {

class Keyboard {
 public:
  static constexpr std::size_t capacity = 15;

  // Keys of a replay are typed in just before the poll each one names.
  void replay(KeyList keys);
  // From now on every key that enters the buffer is recorded.
  void startRecording();
  // The run ends instead of poll number maxPolls + 1.
  void setMaxPolls(std::int64_t maxPolls) { maxPolls_ = maxPolls; }

  // A key arrives (from the host or a replay); a key typed into a full buffer
  // is lost, and so is anything that is no key of the machine's keyboard.
  // Returns whether it was taken.
  bool type(std::string key);
  // The next key waiting, or "" when none; nothing in place of the poll
  // after the last one allowed (the run ends there).
  std::optional<std::string> poll();
  // Every waiting key is dropped (and left out of the recording).
  void flush();

  std::int64_t polls() const { return polls_; }
  std::size_t waiting() const { return buffer_.size(); }
  // The keys flush has dropped so far, for a host that records the keys
  // itself and leaves them out as the recording here does.
  std::int64_t flushed() const { return flushed_; }
  // The recording so far: the keys with the poll before which each arrived.
  const std::vector<KeyEvent>& recording() const { return recording_; }

  // The keyboard as a snapshot carries it: the waiting keys and the polls,
  // with the recording or only its length (a host that keeps the recording
  // itself cuts it back to that). The keys of a replay stay the machine's.
  template <class Archive, class Self>
  requires std::same_as<std::remove_const_t<Self>, Keyboard>
  friend void transfer(Archive& a, Self& s, bool withRecording) {
    a(s.buffer_), a(s.polls_), a(s.maxPolls_), a(s.recording_on_), a(s.unrecordedWaiting_);
    std::uint64_t recorded = s.recording_.size();
    a(recorded);
    if (withRecording) {
      a(s.recording_);
    } else if constexpr (!std::is_const_v<Self>) {
      if (recorded > s.recording_.size()) a.fail();
      s.recording_.resize(std::min<std::size_t>(recorded, s.recording_.size()));
    }
  }

 private:
  std::deque<std::string> buffer_;
  std::int64_t polls_ = 0;
  std::int64_t flushed_ = 0;
  std::int64_t maxPolls_ = INT64_MAX;
  KeyList replay_;
  KeyList::Place replayPlace_;          // after the next key
  std::optional<KeyEvent> replayNext_;  // the next key to type
  bool recording_on_ = false;
  std::vector<KeyEvent> recording_;
  std::size_t unrecordedWaiting_ = 0;  // keys typed before the recording began
};

}  // namespace varlok
