#pragma once
// A batch of environments stepped together, spread over threads: one a core
// at most, the caller's among them.
//
// Environment i starts from seed + i and, each time its episode ends, the
// next episode from its last seed + size(), so no two episodes of a batch
// share a seed. An environment whose episode ended at one step starts its
// next episode at the following step instead of stepping: its action is
// unused, its reward 0, and its observation the new episode's first.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "agent/environment.hpp"

namespace varlok {

// Where a batch writes, one row an environment.
struct BatchOut {
  std::span<double> observations;   // size() x observationSize
  std::span<std::uint8_t> screens;  // size() x the screen's pixels; empty for none
  std::span<double> rewards;
  std::span<bool> terminated;
  std::span<bool> truncated;
  std::span<std::int64_t> polls;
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
  const Environment& at(int i) const { return environments_.at(static_cast<std::size_t>(i)); }

  void reset(std::uint64_t seed, const BatchOut& out);
  // `actions` holds one action an environment. Throws std::logic_error
  // before the first reset.
  void step(std::span<const Action> actions, const BatchOut& out);

 private:
  class Crew;

  void write(int i, const Transition& t, const BatchOut& out) const;

  std::vector<Environment> environments_;
  std::unique_ptr<Crew> crew_;
  bool started_ = false;
};

}  // namespace varlok
