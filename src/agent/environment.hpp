#pragma once
// The game as learning environments offer it: episodes started from a seed,
// actions by number, a step of one or more player phases, sticky keys,
// starts after a few phases without a key, a cut-off after a number of
// steps, and observations of the state or of the screen, stacked or not.
//
// A seed picks the seconds of an episode (seed % 60, unless the options fix
// them): the game seeds its random numbers from the seconds alone, so seeds 0
// to 59 are all the games there are for one high-score file. The seed also
// starts the environment's own generator, which draws the sticky keys and
// the phases without a key at the start, so with either every seed gives an
// episode of its own.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "agent/episode.hpp"
#include "agent/observation.hpp"
#include "agent/screen_observation.hpp"

namespace varlok {

enum class ObservationKind : unsigned char { state, rgb, grayscale, palette };

struct ObservationOptions {
  ObservationKind kind = ObservationKind::state;
  StateFields fields = StateFields::play;  // of the state
  // A picture smaller than the screen's 200x320 is area-averaged.
  int height = Screen::height;
  int width = Screen::width;
  // The last this many observations, oldest first: at the start of an
  // episode, its first as often.
  int stack = 1;
};

struct EnvironmentOptions {
  std::optional<int> seconds{};            // the seconds of every episode; none: the seed's
  bool colour = true;                      // the answer to the colour question
  SharedBytes hiscore{};                   // the high-score file's bytes at every start; shared by copies
  std::optional<std::int64_t> maxSteps{};  // an episode is cut off after this many steps
  int frameskip = 1;                       // player phases a step, each typing the step's key
  // The chance that a player phase types the key of the phase before it
  // instead of the step's, as learning environments make keys sticky to
  // keep agents from learning one game by heart.
  double stickiness = 0;
  // A reset goes on without a key for 0 to this many player phases, drawn
  // from the seed, so that episodes of one seed start apart.
  int noopMax = 0;
  bool playsOn = false;  // game over starts the next game instead of ending the episode
  ObservationOptions observation{};
};

struct Transition {
  float reward = 0;         // the score gained
  bool terminated = false;  // game over (or the exit key)
  bool truncated = false;   // cut off at maxSteps
  bool gameOver = false;    // a game ended in this step; playing on, the next one began
  int gunsLost = 0;         // cannons lost in this step
  std::int64_t polls = 0;
  Action action = Action::none;  // the key of the step's last phase: a sticky key may have kept the one before
};

class Environment {
 public:
  // Throws std::invalid_argument for seconds outside 0-59, maxSteps,
  // frameskip or stack below 1, noopMax below 0, a stickiness outside 0-1
  // and a picture size the screen cannot give. Copies share the episodes'
  // starts.
  explicit Environment(EnvironmentOptions options);

  const EnvironmentOptions& options() const { return options_; }

  // A new episode, from the seed.
  void reset(std::uint64_t seed);
  // Throws std::logic_error before the first reset and once the episode has
  // ended (terminated or truncated).
  Transition step(Action action);

  // The observation's shape, the stack first when there is one, and the
  // count of its numbers.
  std::vector<std::size_t> observationShape() const;
  std::size_t observationSize() const;
  // The observation as the environment stands: the state into floats, a
  // picture into bytes. Throws std::logic_error for the other kind and
  // before the first reset.
  void observe(std::span<float> out) const;
  void observe(std::span<std::uint8_t> out) const;

  bool started() const { return now_.episode.has_value(); }
  bool ended() const { return now_.ended; }
  std::uint64_t seed() const { return now_.seed; }
  std::int64_t steps() const { return now_.steps; }
  // The rewards of the episode so far.
  double episodeReturn() const { return now_.episodeReturn; }
  // Real time since the episode's reset, in seconds.
  double episodeTime() const;
  // Throws std::logic_error before the first reset.
  const Episode& episode() const;

  // What the frames of this episode and the next carry, for a window; and
  // those crossed since they were last taken.
  void keepFrames(FramesKept kept);
  std::vector<Frame> takeFrames();

  // Everything that changes as an environment plays; the options stay.
  struct Snapshot {
    std::optional<Episode> episode;
    std::uint64_t seed = 0;
    std::int64_t steps = 0;
    double episodeReturn = 0;
    Action last = Action::none;
    std::uint64_t generator = 0;  // draws the sticky keys and the starts
    bool withGenerator = true;    // false: a restore keeps the environment's own
    bool ended = false;
    // The stacked observations' bytes, a frame each, the newest at `newest`.
    std::vector<std::uint8_t> stack;
    std::size_t newest = 0;
  };
  // Without the generator, a snapshot goes on with whatever sticky keys the
  // environment it is restored into would draw; the game's own random
  // numbers are always in it. A snapshot may come from another environment
  // with the same observation; the episode is copied into the memory it
  // had, so the screen stays where a caller's view of it points. Both throw
  // std::logic_error for an environment never reset, and restore for a
  // snapshot of another observation.
  Snapshot snapshot(bool withGenerator = true) const;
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

  bool observesState() const { return options_.observation.kind == ObservationKind::state; }
  std::size_t frameBytes() const;
  // The observation of this moment into its place in the stack.
  void stackNewest();
  void observeNow(std::span<std::uint8_t> bytes) const;

  EnvironmentOptions options_;
  std::shared_ptr<const ScreenObservation> screen_;  // for pictures
  std::shared_ptr<Starts> starts_ = std::make_shared<Starts>();
  FramesKept kept_ = FramesKept::none;
  std::chrono::steady_clock::time_point began_{};
  Snapshot now_;
};

// A snapshot as bytes, to pickle or to send to another process, and back:
// the environment's counts, generator and stack around the episode's bytes
// (the game's own snapshot inside). Versioned — a snapshot of another format
// is refused, saying so — and checksummed. snapshotFromBytes throws
// std::invalid_argument saying why it cannot load them.
inline constexpr std::uint64_t snapshotFormat = 1;
std::vector<std::uint8_t> snapshotToBytes(const Environment::Snapshot& snapshot);
Environment::Snapshot snapshotFromBytes(std::span<const std::uint8_t> bytes);

}  // namespace varlok
