#pragma once
#include "platform/machine.hpp"
#include "play/tick_result.hpp"
#include "state/game_state.hpp"

namespace varlok {

// Told of each player phase as it starts (the trace listens here).
class PlayWatcher {
 public:
  virtual ~PlayWatcher() = default;
  virtual void playerPhaseStarts(const Machine& machine, const GameState& state) = 0;
};

// The game in motion: player phase, then swarm ticks until one hands back to
// the player. Returns only when the last gun is lost; the exit key ends the
// program from inside.
void frameLoop(Machine& machine, GameState& state, PlayWatcher& watcher);

// One cycle of the frame loop: the player phase, then swarm ticks until one
// hands back to the player (toPlayerPhase) or the last gun is lost
// (lastGunLost).
TickResult playCycle(Machine& machine, GameState& state);

// Extra gun, keyboard (pause, exit, commands), cannon and shot.
void playerPhase(Machine& machine, GameState& state);

// Wave timer, then one bat step or, every fifth tick, the intruder step.
TickResult swarmTick(Machine& machine, GameState& state);

}  // namespace varlok
