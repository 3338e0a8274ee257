#pragma once
// A finished game as the hall of fame keeps it: enough to list it and to
// replay it exactly anywhere.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/key_script.hpp"

namespace varlok {

struct KeptGame {
  std::int64_t id = 0;     // its number in the hall; 0 until kept
  std::int64_t score = 0;  // the points it ended with
  std::string date;        // when it ended, UTC: "2024-05-01T12:00:00Z"
  bool colour = true;      // the answer to the colour question
  double seconds = 0;      // its length in seconds of game time
  std::int32_t game = 0;   // which game of its run, from 1
  std::int64_t polls = 0;  // the run's polls up to its game over
  // The high-score file's bytes when the run started (none: no file).
  std::vector<std::uint8_t> hiscore{};
  // The key script of the whole run from the program's start to the game's
  // end, its seconds line first: the random numbers, the palette count and
  // the high score carry over from game to game, so nothing shorter replays
  // it.
  std::string keys{};
  std::string version;  // the program's that played it
  bool operator==(const KeptGame&) const = default;
};

// The game as a key script that carries its starting bytes, to watch or
// send anywhere; throws KeyScriptError when its keys are damaged.
KeyScript scriptOf(const KeptGame& game);

}  // namespace varlok
