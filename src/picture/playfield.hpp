#pragma once
#include "platform/machine.hpp"
#include "state/game_state.hpp"

namespace varlok {

// The notice line at the bottom of the playfield: row 25, columns 4 to 37.
inline constexpr char noticeLine[] = "DEL RIGHT  INS LEFT  SPACE TO FIRE";
static_assert(sizeof noticeLine - 1 == 34);

// Completes the new-game set-up of the swarm and the guns and draws the scene:
// stars, frame, ridge, the sky filled above it, ground, status line, notice
// line, the first three bats and the cannon. The frame loop runs next.
void drawPlayfield(Machine& machine, GameState& state);

// The new-game values, then the playfield.
void startNewGame(Machine& machine, GameState& state);

// The image a bat shows before and after its turn in the current sweep.
inline const SpriteImage& waitingBatImage(const GameState& s) { return s.wingPhase == 0 ? s.imgBatA : s.imgBatB; }
inline const SpriteImage& servedBatImage(const GameState& s) { return s.wingPhase == 1 ? s.imgBatA : s.imgBatB; }

}  // namespace varlok
