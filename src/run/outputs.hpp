#pragma once
// The files a run writes besides the game's own: the trace, the recording,
// the screen dump and the sound. Each is made before the run starts, so that a
// bad name starts nothing, sees every frame boundary, and is completed when
// the run has ended.
#include <memory>
#include <span>
#include <vector>

#include "platform/machine.hpp"
#include "run/run.hpp"

namespace varlok {

class Output {
 public:
  virtual ~Output() = default;
  // What the run shows and plays: at every frame boundary, and once more at
  // the end with the sound not handed over yet.
  virtual void frame(const Screen&, GameTime, std::span<const ToneSegment>) {}
  // The run has ended: complete the file. Throws std::runtime_error, one
  // line naming the file, when it cannot be written.
  virtual void finish(const Machine& machine, const GameState& state, const RunEnd& end) = 0;
  // Told of each player phase and game, the trace's way in.
  virtual RunWatcher* watcher() { return nullptr; }
};

// Every output the description names; throws RunError.
std::vector<std::unique_ptr<Output>> openOutputs(const RunDescription& description);

}  // namespace varlok
