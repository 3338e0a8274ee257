/*
 * Packs the machine and the state into a payload behind a fixed header, and reads them back. The
 * checksum and the length cover the payload alone, so writing builds the payload first, and
 * reading judges the header before it parses any of the payload. Loading fills separate objects,
 * which replace the caller's only once every check has passed.
 */
#include "game/snapshot.hpp"

#include <array>
#include <cstring>

#include "platform/byte_stream.hpp"

namespace varlok {
namespace {

constexpr std::array<std::uint8_t, 8> magic{'V', 'A', 'R', 'L', 'O', 'K', 'S', 'N'};
// The magic, the version, the parts, the checksum and the payload's length.
constexpr std::size_t headerSize = magic.size() + 4 + 1 + 8 + 8;

// FNV-1a, 64 bits: enough to tell damage from chance.
std::uint64_t checksum(std::span<const std::uint8_t> bytes) {
  std::uint64_t hash = 0xCBF2'9CE4'8422'2325u;
  // The XOR comes before the multiplication, which wraps modulo 2^64; another order gives other
  // sums, and stored snapshots would be refused.
  for (const std::uint8_t byte : bytes) hash = (hash ^ byte) * 0x0000'0100'0000'01B3u;
  return hash;
}

}  // namespace

std::vector<std::uint8_t> snapshotBytes(const Machine& machine, const GameState& state, SnapshotParts parts) {
  ByteWriter payload;
  machine.save(payload, parts.recording);
  payload(state);
  const std::vector<std::uint8_t>& body = payload.bytes();
  ByteWriter out;
  out(magic);
  out(snapshotVersion);
  out(parts.recording);
  out(checksum(body));
  out(static_cast<std::uint64_t>(body.size()));
  std::vector<std::uint8_t> bytes = std::move(out.bytes());
  bytes.insert(bytes.end(), body.begin(), body.end());
  return bytes;
}

std::optional<std::string> restoreSnapshot(std::span<const std::uint8_t> bytes, Machine& machine, GameState& state,
                                           SnapshotParts parts) {
  if (bytes.size() < headerSize) return "not a snapshot: " + std::to_string(bytes.size()) + " bytes";
  ByteReader header(bytes.first(headerSize));
  std::array<std::uint8_t, 8> mark{};
  std::uint32_t version = 0;
  bool recording = false;
  std::uint64_t sum = 0;
  std::uint64_t length = 0;
  // The comma operator runs these left to right, in the order snapshotBytes writes them.
  header(mark), header(version), header(recording), header(sum), header(length);
  if (mark != magic) return "not a snapshot";
  // Tested ahead of the other fields, so a snapshot of another version is reported as that and not
  // as damage.
  if (version != snapshotVersion) {
    return "a snapshot of version " + std::to_string(version) + "; this program reads version " +
           std::to_string(snapshotVersion);
  }
  if (header.failed() || recording != parts.recording) return "a snapshot of other parts";
  const auto body = bytes.subspan(headerSize);
  if (length != body.size()) return "a snapshot cut short or run on";
  if (checksum(body) != sum) return "a damaged snapshot";
  ByteReader in(body);
  // A copy rather than a fresh machine: without the recording in the bytes, load needs the
  // receiver's own to cut back.
  Machine loadedMachine = machine;
  GameState loadedState;
  if (!loadedMachine.load(in, parts.recording)) return "a damaged snapshot";
  in(loadedState);
  if (!in.done()) return "a damaged snapshot";
  machine = std::move(loadedMachine);
  state = std::move(loadedState);
  return std::nullopt;
}

}  // namespace varlok
