// Environments: seeds, sticky keys, the cut-off, snapshots, and batches on
// threads that play exactly as environments on their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include "agent/environment.hpp"
#include "agent/vector_environment.hpp"

namespace varlok {
namespace {

// Everything an environment hands back in one step.
struct Seen {
  Observation observation;
  Transition transition;
  bool operator==(const Seen& other) const {
    const Transition& a = transition;
    const Transition& b = other.transition;
    return observation == other.observation && a.reward == b.reward && a.terminated == b.terminated &&
           a.truncated == b.truncated && a.polls == b.polls && a.action == b.action;
  }
};

Action cycled(int step) { return static_cast<Action>(step * 7 / 3 % actionCount); }

std::vector<Seen> play(Environment& environment, int steps) {
  std::vector<Seen> seen;
  for (int step = 0; step < steps && !environment.ended(); ++step) {
    Seen s{.observation = {}, .transition = environment.step(cycled(step))};
    environment.episode().observe(s.observation);
    seen.push_back(s);
  }
  return seen;
}

TEST(Environment, TheSeedPicksTheSecondsUnlessTheyAreGiven) {
  Environment free({});
  free.reset(125);
  EXPECT_EQ(free.episode().seconds(), 5);
  Environment fixed({.seconds = 30});
  fixed.reset(125);
  EXPECT_EQ(fixed.episode().seconds(), 30);
}

TEST(Environment, StickyKeysRepeatTheSameWayForTheSameSeed) {
  const EnvironmentOptions options{.seconds = 30, .stickiness = 0.25};
  Environment one(options);
  Environment other(options);
  one.reset(4);
  other.reset(4);
  const std::vector<Seen> first = play(one, 600);
  EXPECT_EQ(play(other, 600), first);
  int kept = 0;
  for (int step = 1; step < static_cast<int>(first.size()); ++step)
    kept += first[step].transition.action != cycled(step);
  EXPECT_GT(kept, 40);
  EXPECT_LT(kept, 200);

  other.reset(64);  // the same seconds, other sticky keys
  EXPECT_NE(play(other, 600), first);
  other.reset(4);  // the same episode again, from the start made at the first reset
  EXPECT_EQ(play(other, 600), first);
}

TEST(Environment, IsCutOffAfterMaxStepsAndThenRefusesToStep) {
  Environment environment({.maxSteps = 3});
  EXPECT_THROW(environment.step(Action::none), std::logic_error);
  environment.reset(0);
  const std::vector<Seen> seen = play(environment, 10);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_FALSE(seen[1].transition.truncated);
  EXPECT_TRUE(seen[2].transition.truncated);
  EXPECT_THROW(environment.step(Action::none), std::logic_error);
  EXPECT_THROW(Environment({.seconds = 60}), std::invalid_argument);
  EXPECT_THROW(Environment({.maxSteps = 0}), std::invalid_argument);
  EXPECT_THROW(Environment({.stickiness = 1.5}), std::invalid_argument);
}

TEST(Environment, ARestoredSnapshotBringsBackTheStickyKeysAndTheCount) {
  Environment environment({.seconds = 9, .stickiness = 0.5});
  environment.reset(3);
  play(environment, 100);
  const Environment::Snapshot snapshot = environment.snapshot();
  const std::vector<Seen> unbroken = play(environment, 100);
  environment.restore(snapshot);
  EXPECT_EQ(environment.steps(), 100);
  EXPECT_EQ(play(environment, 100), unbroken);
}

// A batch plays as environments on their own, and each environment whose
// episode ended starts the next from its seed plus the batch's size.
TEST(VectorEnvironment, PlaysAsEnvironmentsOnTheirOwn) {
  constexpr int n = 3;
  const EnvironmentOptions options{.maxSteps = 40, .stickiness = 0.1};
  VectorEnvironment batch(n, options);
  EXPECT_EQ(batch.threads(), std::min<int>(n, static_cast<int>(std::max(1u, std::thread::hardware_concurrency()))));
  std::vector<double> observations(n * observationSize);
  std::vector<double> rewards(n);
  bool terminated[n];
  bool truncated[n];
  std::vector<std::int64_t> polls(n);
  const BatchOut out{observations, {}, rewards, terminated, truncated, polls};
  batch.reset(20, out);

  std::vector<Environment> alone(n, Environment(options));
  for (int i = 0; i < n; ++i) alone[i].reset(20 + i);
  for (int step = 0; step < 100; ++step) {
    const std::vector<Action> actions(n, cycled(step));
    batch.step(actions, out);
    for (int i = 0; i < n; ++i) {
      SCOPED_TRACE(testing::Message() << "environment " << i << ", step " << step);
      Environment& own = alone[i];
      Transition t{};
      if (own.ended()) {
        own.reset(own.seed() + n);
        t.polls = own.episode().machine().polls();
      } else {
        t = own.step(actions[i]);
      }
      Observation expected{};
      own.episode().observe(expected);
      EXPECT_TRUE(std::equal(expected.begin(), expected.end(), observations.begin() + i * observationSize));
      EXPECT_EQ(rewards[i], t.reward);
      EXPECT_EQ(terminated[i], t.terminated);
      EXPECT_EQ(truncated[i], t.truncated);
      EXPECT_EQ(polls[i], t.polls);
    }
  }
  EXPECT_EQ(batch.at(1).seed(), 21u + 2 * n);  // two episodes of 40 steps ended
  EXPECT_THROW(batch.step(std::vector<Action>(n + 1), out), std::invalid_argument);
  EXPECT_THROW(VectorEnvironment(0, options), std::invalid_argument);
}

}  // namespace
}  // namespace varlok
