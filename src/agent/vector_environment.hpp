#pragma once
// A batch of environments stepped together on a crew of threads: one a core
// at most, the caller's among them, each thread taking the next environment
// nobody has taken, so that a batch larger than the cores steps several
// environments on each.
//
// Environment i starts from its seed (seed + i when one seed is given) and,
// each time its episode ends, the next episode from its last seed + size(),
// so no two episodes of a batch share a seed. An environment whose episode
// ended at one step starts its next episode at the following step instead
// of stepping: its action is unused, its reward 0, and its observation the
// new episode's first.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "agent/environment.hpp"

namespace varlok {

// Where a batch writes, one row an environment.
struct BatchOut {
  std::span<float> states;           // size() x the observation, when the state is observed
  std::span<std::uint8_t> pictures;  // size() x the observation, when a picture is
  std::span<double> rewards;
  std::span<bool> terminated;
  std::span<bool> truncated;
  std::span<std::int64_t> polls;
  std::span<std::int32_t> guns;
  std::span<bool> gunLost;
  // The episodes that ended: their return, length and real time in
  // seconds (zeros where none ended).
  std::span<double> returns;
  std::span<std::int64_t> lengths;
  std::span<double> times;
  // The episodes that began, and their seeds (0 where none began).
  std::span<bool> began;
  std::span<std::uint64_t> seeds;
};

// A batch's rows kept in memory of their own, for callers in C++.
struct BatchResults {
  // Rows for `count` environments with observations like `like`'s.
  BatchResults(int count, const Environment& like);
  BatchOut out();

  std::size_t count;
  std::vector<float> states;
  std::vector<std::uint8_t> pictures;
  std::vector<double> rewards;
  std::unique_ptr<bool[]> terminated;
  std::unique_ptr<bool[]> truncated;
  std::vector<std::int64_t> polls;
  std::vector<std::int32_t> guns;
  std::unique_ptr<bool[]> gunLost;
  std::vector<double> returns;
  std::vector<std::int64_t> lengths;
  std::vector<double> times;
  std::unique_ptr<bool[]> began;
  std::vector<std::uint64_t> seeds;
};

class VectorEnvironment {
 public:
  // Throws std::invalid_argument for a count below 1 and for bad options.
  VectorEnvironment(int count, const EnvironmentOptions& options);
  ~VectorEnvironment();
  VectorEnvironment(const VectorEnvironment&) = delete;
  VectorEnvironment& operator=(const VectorEnvironment&) = delete;

  int size() const { return static_cast<int>(environments_.size()); }
  // Threads at work in a step, the caller's included.
  int threads() const;
  // Throws std::logic_error while a step sent is not received.
  const Environment& at(int i) const;

  // The environments that `which` picks (every one when it is empty) start
  // new episodes from their seeds, one a environment (the others' are not
  // read); every row gets its observation as it stands.
  void reset(std::span<const std::uint64_t> seeds, std::span<const bool> which, const BatchOut& out);
  // `actions` holds one action an environment. Throws std::logic_error
  // before the first reset, and std::invalid_argument for a wrong count.
  void step(std::span<const Action> actions, const BatchOut& out);
  // The same in two halves: send() starts the step on the crew's threads
  // and returns at once; receive() has the caller's thread take its share
  // and returns when every environment has stepped. `out` must stay as it
  // is in between, and nothing else may be called.
  void send(std::span<const Action> actions, const BatchOut& out);
  void receive();
  bool sent() const { return sent_; }

 private:
  class Crew;

  void notSent() const;
  void writeStart(int i, const BatchOut& out) const;
  void writeStep(int i, const Transition& t, const BatchOut& out) const;
  void writeObservation(int i, const BatchOut& out) const;

  std::vector<Environment> environments_;
  std::unique_ptr<Crew> crew_;
  std::vector<Action> actions_;
  bool started_ = false;
  bool sent_ = false;
};

}  // namespace varlok
