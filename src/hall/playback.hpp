#pragma once
// A key script played back to be watched: a kept game, a game fetched from
// a score server, any recording. The playback shows the script's last game
// from its start, the title and the games before it stepped through headless
// in a moment, and stops where the script stops: the program waiting outside
// play with every key typed and taken (a game over's prompt), or its own end.
// The high-score file is held in memory with the script's starting bytes;
// nothing of the player's is read or written, and nothing is kept in the
// hall of fame.
#include <cstdint>
#include <stdexcept>

#include "platform/key_script.hpp"
#include "run/description.hpp"

namespace varlok {

// The script does not stop within its limit; what() is one line.
struct PlaybackError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The run that plays `script` back, to be completed with the host's
// outputs. `limit`: the polls the script may take. Throws PlaybackError.
RunDescription playbackOf(KeyScript script, std::int64_t limit);

}  // namespace varlok
