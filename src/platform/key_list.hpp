#pragma once
// The keys of a replay, each with the poll it arrives before, packed so that
// a long script costs a few bytes a key: the poll as its distance from the
// one before, seven bits a byte, then the key's one or two bytes (a key of
// two starts with character 0). Read from the first key to the last.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <span>
#include <string>
#include <vector>

namespace varlok {

// A key and the poll it arrives before (counted from 1 over every poll).
struct KeyEvent {
  std::int64_t poll = 0;
  std::string key;  // as pollKey returns it
  bool operator==(const KeyEvent&) const = default;
};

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
    const_iterator(const std::vector<std::uint8_t>* packed, std::size_t at);
    void decode();

    const std::vector<std::uint8_t>* packed_ = nullptr;
    std::size_t at_ = 0;    // where the current key starts
    std::size_t next_ = 0;  // where the one after it starts
    KeyEvent event_;
  };

  const_iterator begin() const { return {&packed_, 0}; }
  const_iterator end() const { return {&packed_, packed_.size()}; }

  bool operator==(const KeyList&) const = default;

 private:
  std::vector<std::uint8_t> packed_;
  std::size_t count_ = 0;
  std::int64_t lastPoll_ = 0;
};

}  // namespace varlok
