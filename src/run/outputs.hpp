#pragma once
// The files a run writes besides the game's own: the trace, the recording,
// the screen dump, the sound and the video. Each is made before the run starts, so that a
// bad name starts nothing, sees every frame boundary, and is completed when
// the run has ended. A write that fails is kept as the output's failure, and
// the run ends at its next frame boundary.
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/files/output_file.hpp"
#include "platform/frame.hpp"
#include "platform/machine.hpp"
#include "run/description.hpp"
#include "state/game_state.hpp"

namespace varlok {

class Output {
 public:
  // Makes the file; throws OutputError.
  Output(const std::string& path, const char* what) : file_(path, what) {}
  virtual ~Output() = default;
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // What its frames must carry.
  virtual FramesKept wants() const { return FramesKept::none; }
  // The run begins with the machine as it stands: at the program's start,
  // or at a snapshot's game time.
  virtual void start(const Machine&) {}
  // What the run shows and plays: every frame, and once more at the end
  // the rest after the last boundary.
  virtual void frame(const Frame&) {}
  // After each step of the program (the trace's way in).
  virtual void stopped(const Machine&, const GameState&) {}
  // The run has ended: complete the file.
  virtual void finish(const Machine& machine, const GameState& state, const RunEnd& end) = 0;

  // The first failure, one line naming the file and the reason.
  const std::optional<std::string>& failure() const { return file_.failure(); }

 protected:
  OutputFile file_;
};

// Every output the description names, the trace last, so that its end line
// can tell of a failure of the others at the end; throws RunError.
std::vector<std::unique_ptr<Output>> openOutputs(const RunDescription& description);

}  // namespace varlok
