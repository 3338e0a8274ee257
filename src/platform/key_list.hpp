#pragma once
// The keys of a replay, each with the poll it arrives before, packed so that
// a long script costs a few bytes a key: the poll as its distance from the
// one before, seven bits a byte, then the key's one or two bytes (a key of
// two starts with character 0). Read from the first key to the last.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace varlok {

// A key and the poll it arrives before (counted from 1 over every poll).
struct KeyEvent {
  std::int64_t poll = 0;
  std::string key;  // as pollKey returns it
  bool operator==(const KeyEvent&) const = default;
};

template <class Archive, class Event>
requires std::same_as<std::remove_const_t<Event>, KeyEvent>
void transfer(Archive& a, Event& e) { a(e.poll), a(e.key); }

class KeyList {
 public:
  KeyList() = default;
  KeyList(std::initializer_list<KeyEvent> events);
  explicit KeyList(std::span<const KeyEvent> events);

  // Appends a key of the machine's keyboard; its poll is no smaller than the
  // one before. Throws std::invalid_argument otherwise.
  void push_back(const KeyEvent& event);

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // The poll of the last key; 0 when there is none.
  std::int64_t lastPoll() const { return lastPoll_; }
  // The memory the keys take.
  std::size_t bytes() const { return packed_.size(); }

  // A place in the list, which stays good in a copy of it: where the next
  // key starts, and the poll of the key before it.
  struct Place {
    std::size_t at = 0;
    std::int64_t poll = 0;
  };
  bool atEnd(const Place& place) const { return place.at >= packed_.size(); }
  // The key at `place` (not at the end), and `place` moved past it.
  KeyEvent next(Place& place) const;

  class const_iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = KeyEvent;
    using difference_type = std::ptrdiff_t;
    using pointer = const KeyEvent*;
    using reference = const KeyEvent&;

    const_iterator() = default;
    const KeyEvent& operator*() const { return event_; }
    const KeyEvent* operator->() const { return &event_; }
    const_iterator& operator++();
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const const_iterator& other) const { return at_ == other.at_; }

   private:
    friend class KeyList;
    const_iterator(const KeyList* list, std::size_t at);

    const KeyList* list_ = nullptr;
    std::size_t at_ = 0;  // where the current key starts
    Place next_;          // where the one after it starts
    KeyEvent event_;
  };

  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, packed_.size()}; }

  bool operator==(const KeyList&) const = default;

 private:
  std::vector<std::uint8_t> packed_;
  std::size_t count_ = 0;
  std::int64_t lastPoll_ = 0;
};

}  // namespace varlok
