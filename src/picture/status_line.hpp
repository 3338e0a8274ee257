#pragma once
// The status line, row 1 of the playfield: "SCORE " in columns 1-6, "GUNS " in
// 16-20 and "HIGH " in 27-31, each followed by its number (whose sign position
// comes first). The gun count shown is the spare guns, guns - 1.
#include "platform/machine.hpp"
#include "state/game_state.hpp"

namespace varlok::statusLine {

inline constexpr int row = 1;
inline constexpr int scoreLabelColumn = 1;
inline constexpr int scoreColumn = 7;
inline constexpr int gunsLabelColumn = 16;
inline constexpr int gunsColumn = 21;
// An extra gun prints the count one column right of its own place, where it
// stays until a cannon loss prints it in its place again. Kept on purpose.
inline constexpr int extraGunColumn = gunsColumn + 1;
inline constexpr int highLabelColumn = 27;
inline constexpr int highColumn = 32;

// The whole line, on a new game's playfield.
void print(Machine& machine, const GameState& state);
// The score, after a hit.
void printScore(Machine& machine, const GameState& state);
// The gun count in its own place with its label, after a cannon loss.
void printGuns(Machine& machine, const GameState& state);
// The gun count one column right, after an extra gun.
void printExtraGun(Machine& machine, const GameState& state);
// "HIGH " and a new high score over the stored one, at game over.
void printHighScore(Machine& machine, float highScore);

}  // namespace varlok::statusLine
