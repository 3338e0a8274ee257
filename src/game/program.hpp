#pragma once
// The program, stepped. Whoever runs it (a window, a page, a headless run,
// an agent, a test) calls step(); each step answers the stop the program
// stands at — the keys typed before it are in the keyboard — and runs on to
// the next stop, where it returns. Where it stands is state.place, so the
// machine and the state together are the whole run: a copy of both, taken
// between steps, plays on exactly as the original.
//
// The program: start-up, the title, the graphics set-up and the sprites
// once, then game after game.
#include "platform/machine.hpp"
#include "state/game_state.hpp"

namespace varlok {

void step(Machine& machine, GameState& state);

// The program waits for a key at this stop: the keyboard's poll is the
// first thing the next step does.
constexpr bool pollsAt(Stop stop) {
  return stop == Stop::colourQuestion || stop == Stop::startPrompt || stop == Stop::playerPhase ||
         stop == Stop::pause || stop == Stop::gameOverPrompt;
}

}  // namespace varlok
