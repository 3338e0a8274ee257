#include "platform/keyboard.hpp"

#include <utility>

#include "platform/failure.hpp"

namespace varlok {

void Keyboard::replay(KeyScript script) {
  script_ = std::move(script.keys);
  scriptNext_ = 0;
  replaying_ = true;
}

void Keyboard::startRecording() {
  recording_on_ = true;
  unrecordedWaiting_ = buffer_.size();
}

bool Keyboard::type(std::string key) {
  // Only keys that a key script can name exist on this keyboard, so every
  // recording can be written and replayed.
  if (buffer_.size() >= capacity || nameOfKey(key).empty()) return false;
  if (recording_on_) recording_.push_back({polls_ + 1, key});
  buffer_.push_back(std::move(key));
  return true;
}

std::string Keyboard::poll() {
  if (polls_ >= maxPolls_) throw ProgramEnd{"maxPolls"};
  while (scriptNext_ < script_.size() && script_[scriptNext_].poll <= polls_ + 1) {
    type(script_[scriptNext_].key);
    ++scriptNext_;
  }
  ++polls_;
  if (buffer_.empty()) return {};
  std::string key = std::move(buffer_.front());
  buffer_.pop_front();
  if (unrecordedWaiting_ > 0) --unrecordedWaiting_;
  return key;
}

void Keyboard::flush() {
  // The keys still waiting are the newest of the recording. A replay would
  // type them just before their poll, after this flush, so they are left out.
  if (recording_on_) recording_.resize(recording_.size() - (buffer_.size() - unrecordedWaiting_));
  buffer_.clear();
  unrecordedWaiting_ = 0;
}

}  // namespace varlok
