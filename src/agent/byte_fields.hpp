#pragma once
// Fields written to bytes and read back, little-endian whatever the
// machine: what an agent adds to the game's snapshot bytes when a snapshot
// leaves the process. Reading past the end throws std::invalid_argument.
#include <bit>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace varlok::bytes {

class Writer {
 public:
  void u8(std::uint8_t value) { out_.push_back(value); }
  void u64(std::uint64_t value) {
    for (int shift = 0; shift < 64; shift += 8) out_.push_back(static_cast<std::uint8_t>(value >> shift));
  }
  void f64(double value) { u64(std::bit_cast<std::uint64_t>(value)); }
  // A length, then the bytes.
  void blob(std::span<const std::uint8_t> data) {
    u64(data.size());
    out_.insert(out_.end(), data.begin(), data.end());
  }
  void text(const std::string& data) { blob({reinterpret_cast<const std::uint8_t*>(data.data()), data.size()}); }

  std::vector<std::uint8_t>& out() { return out_; }

 private:
  std::vector<std::uint8_t> out_;
};

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> in) : in_(in) {}

  std::uint8_t u8() { return take(1)[0]; }
  std::uint64_t u64() {
    const auto data = take(8);
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = value << 8 | data[static_cast<std::size_t>(i)];
    return value;
  }
  double f64() { return std::bit_cast<double>(u64()); }
  std::span<const std::uint8_t> blob() { return take(u64()); }
  std::string text() {
    const auto data = blob();
    return {data.begin(), data.end()};
  }
  bool done() const { return in_.empty(); }

 private:
  std::span<const std::uint8_t> take(std::uint64_t count) {
    if (count > in_.size()) throw std::invalid_argument("the snapshot is cut short");
    const auto data = in_.first(static_cast<std::size_t>(count));
    in_ = in_.subspan(static_cast<std::size_t>(count));
    return data;
  }

  std::span<const std::uint8_t> in_;
};

// FNV-1a over the bytes: damage to a snapshot is found, not loaded.
inline std::uint64_t checksum(std::span<const std::uint8_t> data) {
  std::uint64_t hash = 0xCBF2'9CE4'8422'2325u;
  for (const std::uint8_t byte : data) hash = (hash ^ byte) * 0x0000'0100'0000'01B3u;
  return hash;
}

}  // namespace varlok::bytes
