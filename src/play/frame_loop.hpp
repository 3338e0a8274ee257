#pragma once
#include "platform/machine.hpp"
#include "play/tick_result.hpp"
#include "state/game_state.hpp"

namespace varlok {

// The game in motion, from a stop of play to the next: from the start of a
// player phase (`from` Stop::playerPhase) or a poll of its pause wait
// (Stop::pause) on to the start of the next player phase, the pause wait
// (P), game over (the last gun lost), or the end of the run (the exit key,
// the poll limit, a refusal of the machine).
Stop play(Machine& machine, GameState& state, Stop from);

// The steps of a player phase, in order:
// the extra gun, then the keyboard poll. P or p begins the pause wait
// (Stop::pause); otherwise the key is read (Stop::playerPhase). Stop::ended:
// the poll limit came instead.
Stop readPlayerKey(Machine& machine, GameState& state);
// One poll of the pause wait: Stop::pause while no key comes; the key that
// comes ends it and is read as the phase's own (Stop::playerPhase).
Stop pollPause(Machine& machine, GameState& state);
// The key read: X or x ends the run (false); otherwise the command is
// obeyed and the cannon and the shot move.
bool obeyPlayerKey(Machine& machine, GameState& state);

// Wave timer, then one bat step or, every fifth tick, the intruder step.
TickResult swarmTick(Machine& machine, GameState& state);

}  // namespace varlok
