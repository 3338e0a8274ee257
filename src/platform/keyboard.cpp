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
  recording_on_ = true;
  unrecordedWaiting_ = buffer_.size();
}

bool Keyboard::type(std::string key) {
  // Only the machine's keys exist on this keyboard, so every recording can be
  // written and replayed.
  if (buffer_.size() >= capacity || nameOfKey(key).empty()) return false;
  if (recording_on_) recording_.push_back({polls_ + 1, key});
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
  if (unrecordedWaiting_ > 0) --unrecordedWaiting_;
  return key;
}

void Keyboard::flush() {
  // The keys still waiting are the newest of the recording. A replay would
  // type them just before their poll, after this flush, so they are left out.
  if (recording_on_) recording_.resize(recording_.size() - (buffer_.size() - unrecordedWaiting_));
  flushed_ += static_cast<std::int64_t>(buffer_.size());
  buffer_.clear();
  unrecordedWaiting_ = 0;
}

}  // namespace varlok
