#include "agent/environment.hpp"

#include <stdexcept>
#include <string>
#include <utility>

namespace varlok {
namespace {

// SplitMix64: a small generator whose whole state is one number, so a
// snapshot carries it, and whose draws are the same on every machine.
std::uint64_t nextDraw(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E37'79B9'7F4A'7C15u);
  z = (z ^ (z >> 30)) * 0xBF58'476D'1CE4'E5B9u;
  z = (z ^ (z >> 27)) * 0x94D0'49BB'1331'11EBu;
  return z ^ (z >> 31);
}

// A draw as a fraction in [0, 1), from its top 53 bits.
double fractionOf(std::uint64_t draw) { return static_cast<double>(draw >> 11) * 0x1.0p-53; }

EnvironmentOptions checked(EnvironmentOptions options) {
  if (options.seconds && (*options.seconds < 0 || *options.seconds > 59)) {
    throw std::invalid_argument("seconds " + std::to_string(*options.seconds) + ": they are 0 to 59");
  }
  if (options.maxSteps && *options.maxSteps < 1) {
    throw std::invalid_argument("max_steps " + std::to_string(*options.maxSteps) + ": at least 1");
  }
  if (!(options.stickiness >= 0 && options.stickiness <= 1)) {
    throw std::invalid_argument("sticky " + std::to_string(options.stickiness) + ": a chance from 0 to 1");
  }
  return options;
}

}  // namespace

Environment::Environment(EnvironmentOptions options) : options_(checked(std::move(options))) {}

const Episode& Environment::Starts::of(int seconds, const EnvironmentOptions& options) {
  const std::scoped_lock lock(mutex_);
  std::unique_ptr<const Episode>& start = made_[seconds];
  if (!start) start = std::make_unique<const Episode>(EpisodeStart{seconds, options.hiscore, options.colour});
  return *start;
}

void Environment::reset(std::uint64_t seed) {
  const int seconds = options_.seconds.value_or(static_cast<int>(seed % 60));
  // In place, so that the screen stays where a caller's view of it points.
  now_.episode = starts_->of(seconds, options_);
  now_.seed = seed;
  now_.steps = 0;
  now_.last = Action::none;
  now_.sticky = seed;
  now_.ended = false;
}

const Episode& Environment::episode() const {
  if (!now_.episode) throw std::logic_error("call reset() first");
  return *now_.episode;
}

const Environment::Snapshot& Environment::snapshot() const {
  if (!now_.episode) throw std::logic_error("call reset() first");
  return now_;
}

void Environment::restore(const Snapshot& snapshot) {
  if (!snapshot.episode) throw std::logic_error("the snapshot holds no episode");
  now_ = snapshot;
}

Transition Environment::step(Action action) {
  if (!now_.episode) throw std::logic_error("call reset() before step()");
  if (now_.ended) throw std::logic_error("the episode is over: call reset()");
  if (options_.stickiness > 0 && fractionOf(nextDraw(now_.sticky)) < options_.stickiness) action = now_.last;
  now_.last = action;
  const StepResult result = now_.episode->step(action);
  ++now_.steps;
  Transition t{result.scoreGained, result.over, false, result.polls, action};
  t.truncated = !t.terminated && options_.maxSteps && now_.steps >= *options_.maxSteps;
  now_.ended = t.terminated || t.truncated;
  return t;
}

}  // namespace varlok
