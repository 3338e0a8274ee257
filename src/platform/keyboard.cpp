#include "platform/keyboard.hpp"

#include <utility>

#include "platform/keys.hpp"

namespace varlok {

void Keyboard::replay(KeyList keys) {
  replay_ = std::move(keys);
  replayPlace_ = {};
  replayNext_.reset();
  if (!replay_.atEnd(replayPlace_)) replayNext_ = replay_.next(replayPlace_);
}

void Keyboard::startRecording() {
  if (recording_on_) return;
  recording_on_ = true;
  unrecordedWaiting_ = buffer_.size();
}

bool Keyboard::type(std::string key) {
  // Only the machine's keys exist on this keyboard, so every recording can be
  // written and replayed.
  if (buffer_.size() >= capacity || nameOfKey(key).empty()) return false;
  if (recording_on_) {
    waitingMarks_.push_back(recording_.mark());
    recording_.push_back({polls_ + 1, key});
  }
  buffer_.push_back(std::move(key));
  return true;
}

std::optional<std::string> Keyboard::poll() {
  if (polls_ >= maxPolls_) return std::nullopt;
  while (replayNext_ && replayNext_->poll <= polls_ + 1) {
    type(std::move(replayNext_->key));
    replayNext_.reset();
    if (!replay_.atEnd(replayPlace_)) replayNext_ = replay_.next(replayPlace_);
  }
  ++polls_;
  if (buffer_.empty()) return std::string();
  std::string key = std::move(buffer_.front());
  buffer_.pop_front();
  if (unrecordedWaiting_ > 0) {
    --unrecordedWaiting_;
  } else if (!waitingMarks_.empty()) {
    waitingMarks_.pop_front();
  }
  return key;
}

void Keyboard::flush() {
  // The keys still waiting are the newest of the recording. A replay would
  // type them just before their poll, after this flush, so they are left out.
  if (!waitingMarks_.empty()) recording_.cutBack(waitingMarks_.front());
  waitingMarks_.clear();
  flushed_ += static_cast<std::int64_t>(buffer_.size());
  buffer_.clear();
  unrecordedWaiting_ = 0;
}

bool Keyboard::recordable(const KeyEvent& event, const KeyList& list) {
  return !nameOfKey(event.key).empty() && event.poll >= list.lastPoll() && event.poll >= 1;
}

bool Keyboard::markWaitingKeys() {
  waitingMarks_.clear();
  if (!recording_on_) return true;
  if (unrecordedWaiting_ > buffer_.size() || buffer_.size() - unrecordedWaiting_ > recording_.size()) return false;
  const std::size_t waiting = buffer_.size() - unrecordedWaiting_;
  KeyList::Mark mark = recording_.markAfter(recording_.size() - waiting);
  KeyList::Place place{mark.bytes, mark.lastPoll};
  for (std::size_t i = 0; i < waiting; ++i) {
    waitingMarks_.push_back(mark);
    recording_.next(place);
    mark = {place.at, mark.count + 1, place.poll};
  }
  return true;
}

}  // namespace varlok
