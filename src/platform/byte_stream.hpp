#pragma once
// Values as bytes and back, for snapshots that leave the process: numbers as
// their little-endian bytes, texts and lists with their length first. A type
// takes part by a function `transfer(archive, value)` that hands each of its
// fields to the archive in order, so writing and reading can never disagree;
// the same function serves the const value when writing.
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace varlok {

static_assert(std::endian::native == std::endian::little, "snapshots are written in the host's byte order");

template <class T>
concept Plain = std::is_arithmetic_v<T> || std::is_enum_v<T>;

class ByteWriter {
 public:
  template <Plain T>
  void operator()(const T& value) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
    out_.insert(out_.end(), bytes, bytes + sizeof value);
  }
  void operator()(const std::string& text) {
    count(text.size());
    out_.insert(out_.end(), text.begin(), text.end());
  }
  template <class T, std::size_t N>
  void operator()(const std::array<T, N>& items) {
    if constexpr (Plain<T>) {
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(items.data());
      out_.insert(out_.end(), bytes, bytes + sizeof items);
    } else {
      for (const T& item : items) (*this)(item);
    }
  }
  template <class T>
  void operator()(const std::vector<T>& items) {
    list(items);
  }
  template <class T>
  void operator()(const std::deque<T>& items) {
    list(items);
  }
  template <class K, class V>
  void operator()(const std::map<K, V>& items) {
    count(items.size());
    for (const auto& [key, value] : items) {
      (*this)(key);
      (*this)(value);
    }
  }
  template <class T>
  void operator()(const std::optional<T>& item) {
    (*this)(item.has_value());
    if (item) (*this)(*item);
  }
  template <class T>
  requires requires(ByteWriter& w, const T& v) { transfer(w, v); }
  void operator()(const T& value) { transfer(*this, value); }

  std::vector<std::uint8_t>& bytes() { return out_; }

 private:
  void count(std::size_t n) { (*this)(static_cast<std::uint64_t>(n)); }
  template <class List>
  void list(const List& items) {
    count(items.size());
    for (const auto& item : items) (*this)(item);
  }

  std::vector<std::uint8_t> out_;
};

// Reads what a ByteWriter wrote. A short or damaged input never reads past
// its end: the reader fails, and from then on every value reads as it stood.
class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> in) : in_(in) {}

  template <Plain T>
  void operator()(T& value) {
    if (!take(sizeof value)) return;
    std::memcpy(&value, in_.data() + at_ - sizeof value, sizeof value);
    if constexpr (std::is_same_v<T, bool>) {
      if (in_[at_ - 1] > 1) failed_ = true;
    }
  }
  void operator()(std::string& text) {
    const std::size_t n = count(1);
    if (!take(n)) return;
    text.assign(reinterpret_cast<const char*>(in_.data() + at_ - n), n);
  }
  template <class T, std::size_t N>
  void operator()(std::array<T, N>& items) {
    if constexpr (Plain<T> && !std::is_same_v<T, bool>) {
      if (!take(sizeof items)) return;
      std::memcpy(items.data(), in_.data() + at_ - sizeof items, sizeof items);
    } else {
      for (T& item : items) (*this)(item);
    }
  }
  template <class T>
  void operator()(std::vector<T>& items) {
    list(items);
  }
  template <class T>
  void operator()(std::deque<T>& items) {
    list(items);
  }
  template <class K, class V>
  void operator()(std::map<K, V>& items) {
    items.clear();
    const std::size_t n = count(2);
    for (std::size_t i = 0; i < n && !failed_; ++i) {
      K key{};
      (*this)(key);
      (*this)(items[key]);
    }
  }
  template <class T>
  void operator()(std::optional<T>& item) {
    bool present = false;
    (*this)(present);
    if (!present) {
      item.reset();
      return;
    }
    (*this)(item.emplace());
  }
  template <class T>
  requires requires(ByteReader& r, T& v) { transfer(r, v); }
  void operator()(T& value) { transfer(*this, value); }

  // Everything read, and nothing left over.
  bool done() const { return !failed_ && at_ == in_.size(); }
  bool failed() const { return failed_; }
  void fail() { failed_ = true; }

 private:
  bool take(std::size_t n) {
    if (failed_ || n > in_.size() - at_) {
      failed_ = true;
      return false;
    }
    at_ += n;
    return true;
  }
  // A count of things that each take at least `least` bytes: more than the
  // input could hold is damage, not a reason to reserve memory.
  std::size_t count(std::size_t least) {
    std::uint64_t n = 0;
    (*this)(n);
    if (n > (in_.size() - at_) / least) {
      failed_ = true;
      return 0;
    }
    return static_cast<std::size_t>(n);
  }
  template <class List>
  void list(List& items) {
    items.clear();
    const std::size_t n = count(1);
    items.resize(n);
    for (auto& item : items) (*this)(item);
  }

  std::span<const std::uint8_t> in_;
  std::size_t at_ = 0;
  bool failed_ = false;
};

}  // namespace varlok
