/*
 * Appends key events to one byte vector and decodes them from front to back. push_back checks an
 * event before it changes anything, then writes its distance and key; next reverses this and moves
 * the caller's Place on. Iterators and markAfter go through next, since a poll is found by adding
 * up the distances before it.
 */
#include "platform/key_list.hpp"

#include <algorithm>
#include <stdexcept>

namespace varlok {

KeyList::KeyList(std::initializer_list<KeyEvent> events) : KeyList(std::span<const KeyEvent>(events)) {}

KeyList::KeyList(std::span<const KeyEvent> events) {
  for (const KeyEvent& event : events) push_back(event);
}

void KeyList::push_back(const KeyEvent& event) {
  const std::string& key = event.key;
  const bool oneByte = key.size() == 1 && key[0] != '\0';
  const bool twoBytes = key.size() == 2 && key[0] == '\0';
  if (!oneByte && !twoBytes) throw std::invalid_argument("no key of the machine's keyboard");
  if (event.poll < lastPoll_) throw std::invalid_argument("a key's poll is smaller than the one before");
  // With lastPoll_ 0 and poll 300 the bytes are 0xAC, 0x02: low seven bits first, the high bit set
  // while more follow.
  auto distance = static_cast<std::uint64_t>(event.poll - lastPoll_);
  while (distance >= 0x80) {
    packed_.push_back(static_cast<std::uint8_t>(distance | 0x80));
    distance >>= 7;
  }
  packed_.push_back(static_cast<std::uint8_t>(distance));
  for (const char c : key) packed_.push_back(static_cast<std::uint8_t>(c));
  lastPoll_ = event.poll;
  ++count_;
}

void KeyList::cutBack(const Mark& mark) {
  packed_.resize(mark.bytes);
  // The last poll must go back with the bytes, as the next push_back measures its distance from
  // it.
  count_ = mark.count;
  lastPoll_ = mark.lastPoll;
}

KeyList::Mark KeyList::markAfter(std::size_t count) const {
  Place place;
  for (std::size_t read = 0; read < count && !atEnd(place); ++read) next(place);
  return {place.at, std::min(count, count_), place.poll};
}

KeyEvent KeyList::next(Place& place) const {
  std::uint64_t distance = 0;
  for (int shift = 0;; shift += 7) {
    const std::uint8_t byte = packed_[place.at++];
    distance |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) break;
  }
  place.poll += static_cast<std::int64_t>(distance);
  // push_back refuses a lone character 0, so a leading 0 means a key of two bytes.
  const std::size_t length = packed_[place.at] == 0 ? 2 : 1;
  KeyEvent event{place.poll, std::string(reinterpret_cast<const char*>(&packed_[place.at]), length)};
  place.at += length;
  return event;
}

KeyList::const_iterator::const_iterator(const KeyList* list, std::size_t at) : list_(list), at_(at) {
  // next_ still stands at byte 0 and poll 0 here, so `at` must be 0 or the end.
  if (!list_->atEnd({at_, 0})) event_ = list_->next(next_);
}

KeyList::const_iterator& KeyList::const_iterator::operator++() {
  at_ = next_.at;
  if (!list_->atEnd(next_)) event_ = list_->next(next_);
  return *this;
}

}  // namespace varlok
