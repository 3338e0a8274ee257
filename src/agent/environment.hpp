#pragma once
// The game as learning environments offer it: episodes started from a seed,
// actions by number, a cut-off after a number of steps, and sticky keys.
//
// A seed picks the seconds of an episode (seed % 60, unless the options fix
// them): the game seeds its random numbers from the seconds alone, so seeds 0
// to 59 are all the games there are for one high-score file. The seed also
// starts the sticky keys' own generator, so with sticky keys every seed gives
// an episode of its own.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "agent/episode.hpp"

namespace varlok {

struct EnvironmentOptions {
  std::optional<int> seconds{};  // the seconds of every episode; none: the seed's
  bool colour = true;            // the answer to the colour question
  std::vector<std::uint8_t> hiscore{};
  std::optional<std::int64_t> maxSteps{};  // an episode is cut off after this many steps
  // The chance that a step repeats the action of the step before instead of
  // the one asked for, as learning environments do to keep agents from
  // learning one game by heart.
  double stickiness = 0;
};

struct Transition {
  float reward = 0;         // the score gained
  bool terminated = false;  // game over (or the exit key)
  bool truncated = false;   // cut off at maxSteps
  std::int64_t polls = 0;
  Action action = Action::none;  // the action taken: a sticky key may have kept the one before
};

class Environment {
 public:
  // Throws std::invalid_argument for seconds outside 0-59, maxSteps below 1
  // or a stickiness outside 0-1. Copies share the episodes' starts.
  explicit Environment(EnvironmentOptions options);

  // A new episode, from the seed.
  void reset(std::uint64_t seed);
  // Throws std::logic_error before the first reset and once the episode has
  // ended (terminated or truncated).
  Transition step(Action action);

  bool started() const { return now_.episode.has_value(); }
  bool ended() const { return now_.ended; }
  std::uint64_t seed() const { return now_.seed; }
  std::int64_t steps() const { return now_.steps; }
  // Throws std::logic_error before the first reset.
  const Episode& episode() const;

  // Everything that changes as an environment plays; the options stay.
  struct Snapshot {
    std::optional<Episode> episode;
    std::uint64_t seed = 0;
    std::int64_t steps = 0;
    Action last = Action::none;
    std::uint64_t sticky = 0;  // the sticky keys' generator
    bool ended = false;
  };
  // A snapshot may come from another environment; the episode is copied
  // into the memory it had, so the screen stays where a caller's view of it
  // points. Both throw std::logic_error for an environment never reset.
  const Snapshot& snapshot() const;
  void restore(const Snapshot& snapshot);

 private:
  // Each episode at its first player phase, made once for its seconds and
  // copied at every reset: the copy goes on exactly as a new episode would,
  // and costs a small part of the start-up. Copies of an environment, on
  // any thread, share them.
  class Starts {
   public:
    const Episode& of(int seconds, const EnvironmentOptions& options);

   private:
    std::mutex mutex_;
    std::map<int, std::unique_ptr<const Episode>> made_;
  };

  EnvironmentOptions options_;
  std::shared_ptr<Starts> starts_ = std::make_shared<Starts>();
  Snapshot now_;
};

}  // namespace varlok
