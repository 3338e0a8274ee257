/*
 * Parses the stored key text back into a script and adds the starting high-score bytes from their
 * own field.
 */
#include "hall/kept_game.hpp"

#include <sstream>

namespace varlok {

KeyScript scriptOf(const KeptGame& game) {
  std::istringstream text(game.keys);
  KeyScript script = readKeyScript(text, "the hall of fame's game " + std::to_string(game.id));
  script.hiscore = game.hiscore;
  return script;
}

}  // namespace varlok
