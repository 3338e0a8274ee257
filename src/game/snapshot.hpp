#pragma once
// A snapshot as bytes, to keep on disk or send to another process: the
// machine and the game state between two steps, where the program stands
// included. Versioned and checksummed: bytes of another version, damaged or
// cut short are refused with a reason, never half loaded.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/machine.hpp"
#include "state/game_state.hpp"

namespace varlok {

// What a snapshot leaves out: the recording of the keys, for a host that
// keeps it itself (it then holds only the recording's length, and a load
// cuts the receiving machine's recording back to it).
struct SnapshotParts {
  bool recording = true;
};

// Raised with every change to what a snapshot holds or how.
inline constexpr std::uint32_t snapshotVersion = 1;

std::vector<std::uint8_t> snapshotBytes(const Machine& machine, const GameState& state, SnapshotParts parts = {});

// Loads bytes made by snapshotBytes with the same parts into the machine and
// the state; nothing when it did, otherwise why not (both left as they were).
std::optional<std::string> restoreSnapshot(std::span<const std::uint8_t> bytes, Machine& machine, GameState& state,
                                           SnapshotParts parts = {});

}  // namespace varlok
