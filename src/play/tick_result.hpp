#pragma once

namespace varlok {

// What a swarm tick, and each step of play inside it, leaves the frame loop to
// do: go on with the next tick, hand back to the player phase, or nothing more
// at all, because the last gun was lost inside it and game over follows.
enum class [[nodiscard]] TickResult{nextTick, toPlayerPhase, lastGunLost};

}  // namespace varlok
