#pragma once
// The fields a run shows of each player phase, in one table: the trace writes
// them as they come (docs/trace.md), agents observe them as numbers, and the
// names of an observation's places come from here too.
//
// A sink takes each field in order:
//   integer(name, value), single(name, value)  a number (single: the game's float)
//   key(name, text)                            the latched key
//   list(name, {values})                       a fixed list of integers
//   bats(name, count, {columns})               a row a bat: bats 1 to count, one
//                                              value a column, each column a bat array
#include <cstdint>
#include <initializer_list>

#include "platform/machine.hpp"
#include "state/game_state.hpp"

namespace varlok {

// A run has at most this many bats, so an observation of all of them has one shape.
inline constexpr int mostBats = 8;

template <class Sink>
void observeFields(const Machine& m, const GameState& s, Sink& sink) {
  sink.integer("game", s.place.game);
  sink.integer("phase", s.place.phase);
  sink.integer("poll", m.polls());
  sink.integer("rng", s.random.state);
  sink.single("score", s.score);
  sink.single("nextBonus", s.nextBonus);
  sink.integer("guns", s.guns);
  sink.single("highScore", s.highScore);
  sink.integer("cannonX", s.cannonX);
  sink.integer("cannonDX", s.cannonDX);
  sink.key("lastKey", s.lastKey);
  // The shot's flag is a single that is only ever 0 or 1.
  sink.list("shot", {static_cast<std::int64_t>(s.shotActive), s.shotX, s.shotY});
  sink.integer("batCount", s.batCount);
  sink.integer("batTurn", s.batTurn);
  sink.single("tickCount", s.tickCount);
  sink.integer("waveTimer", s.waveTimer);
  sink.integer("paletteNo", s.paletteNo);
  sink.integer("wingPhase", s.wingPhase);
  sink.bats("bats", s.batCount, {&s.batX, &s.batY, &s.batDX, &s.batDY});
  sink.bats("bombs", s.batCount, {&s.bombActive, &s.bombX, &s.bombY});
  sink.integer("bombDY", s.bombDY);
  sink.integer("bombDrift", s.bombDrift);
  sink.list("raider", {s.raiderActive, s.raiderX, s.raiderY, s.raiderStep});
  sink.list("diver", {s.diverActive, s.diverX, s.diverY, s.diverDY});
}

}  // namespace varlok
