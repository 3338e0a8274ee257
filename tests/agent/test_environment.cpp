// Environments: seeds, steps of several phases, sticky keys, idle starts, the
// cut-off, stacks, snapshots, guns and games; and batches on threads that
// play exactly as environments on their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <thread>
#include <vector>

#include "agent/environment.hpp"
#include "agent/vector_environment.hpp"

namespace varlok {
namespace {

// Everything an environment hands back in one step.
struct Seen {
  std::vector<float> observation;
  Transition transition;
  bool operator==(const Seen& other) const {
    const Transition& a = transition;
    const Transition& b = other.transition;
    return observation == other.observation && a.reward == b.reward && a.terminated == b.terminated &&
           a.truncated == b.truncated && a.polls == b.polls && a.action == b.action && a.gunsLost == b.gunsLost &&
           a.gameOver == b.gameOver;
  }
};

Action cycled(int step) { return static_cast<Action>(step * 7 / 3 % actionCount); }

std::vector<float> stateOf(const Environment& environment) {
  std::vector<float> state(environment.observationSize());
  environment.observe(state);
  return state;
}

std::vector<Seen> play(Environment& environment, int steps) {
  std::vector<Seen> seen;
  for (int step = 0; step < steps && !environment.ended(); ++step) {
    const Transition t = environment.step(cycled(step));
    seen.push_back({stateOf(environment), t});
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

// Sticky keys are drawn for each phase, so a step of four phases is four
// steps of one, to game over, whatever the keys kept.
TEST(Environment, AStepOfFourPhasesIsFourStepsOfOne) {
  Environment four({.seconds = 17, .frameskip = 4, .stickiness = 0.3});
  Environment one({.seconds = 17, .stickiness = 0.3});
  four.reset(8);
  one.reset(8);
  int steps = 0;
  for (; !four.ended(); ++steps) {
    const Transition whole = four.step(cycled(steps));
    Transition sum;
    for (int phase = 0; phase < 4 && !one.ended(); ++phase) {
      const Transition t = one.step(cycled(steps));
      sum.reward += t.reward;
      sum.gunsLost += t.gunsLost;
      sum.gameOver = sum.gameOver || t.gameOver;
      sum.terminated = t.terminated;
      sum.polls = t.polls;
      sum.action = t.action;
    }
    ASSERT_EQ((Seen{stateOf(four), whole}), (Seen{stateOf(one), sum})) << "step " << steps;
  }
  EXPECT_TRUE(one.ended());
  // The last step may stop short at game over.
  EXPECT_GE(one.steps(), 4 * steps - 3);
  EXPECT_LE(one.steps(), 4 * steps);
  EXPECT_GT(steps, 100);
  EXPECT_EQ(four.episodeReturn(), one.episodeReturn());
}

// A reset goes on for 0 to noopMax phases without a key, as drawn from the
// seed: the same for the same seed, spread over the whole range.
TEST(Environment, IdleStartsAreDrawnFromTheSeed) {
  Environment environment({.seconds = 3, .noopMax = 7});
  std::set<std::int64_t> idle;
  for (std::uint64_t seed = 0; seed < 80; ++seed) {
    environment.reset(seed);
    const std::int64_t polls = environment.episode().machine().polls();
    environment.reset(seed);
    EXPECT_EQ(environment.episode().machine().polls(), polls);
    EXPECT_EQ(environment.steps(), 0);
    idle.insert(environment.episode().phase() - 1);
  }
  EXPECT_EQ(idle, (std::set<std::int64_t>{0, 1, 2, 3, 4, 5, 6, 7}));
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
}

TEST(Environment, RefusesOptionsItCannotHonour) {
  const auto picture = [](ObservationKind kind, int height, int width) {
    return EnvironmentOptions{.observation = {.kind = kind, .height = height, .width = width}};
  };
  const std::vector<EnvironmentOptions> bad{
      {.seconds = 60},
      {.seconds = -1},
      {.maxSteps = 0},
      {.frameskip = 0},
      {.stickiness = 1.5},
      {.stickiness = -0.1},
      {.noopMax = -1},
      {.observation = {.stack = 0}},
      picture(ObservationKind::palette, 84, 84),
      picture(ObservationKind::state, 84, 84),
      picture(ObservationKind::rgb, 201, 320),
      picture(ObservationKind::grayscale, 84, 0),
  };
  for (const EnvironmentOptions& options : bad) EXPECT_THROW(Environment{options}, std::invalid_argument);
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

// As bytes, a snapshot carries everything: another environment loads it and
// goes on as the original, to game over and the high-score file's write,
// the bytes of the file past its first block included.
TEST(Environment, ASnapshotAsBytesGoesOnAsTheOriginal) {
  std::vector<std::uint8_t> hiscore(1000, 7);
  hiscore[3] = 0;  // a high score of 0
  const EnvironmentOptions options{.seconds = 9,
                                   .hiscore = std::make_shared<const std::vector<std::uint8_t>>(hiscore),
                                   .stickiness = 0.5,
                                   .observation = {.stack = 2}};
  Environment environment(options);
  environment.reset(3);
  play(environment, 100);
  const std::vector<std::uint8_t> bytes = snapshotToBytes(environment.snapshot());
  const std::vector<Seen> unbroken = play(environment, 5000);
  Environment other(options);
  other.restore(snapshotFromBytes(bytes));
  EXPECT_EQ(other.steps(), 100);
  EXPECT_EQ(play(other, 5000), unbroken);
  EXPECT_TRUE(other.ended());
  EXPECT_EQ(other.episode().hiscore(), environment.episode().hiscore());
  EXPECT_EQ(other.episode().hiscore().size(), 1000u);
  EXPECT_EQ(other.episode().keyScript(), environment.episode().keyScript());
}

// Without its generator a snapshot brings back the game, the game's own
// random numbers included, and leaves the sticky keys to the environment.
TEST(Environment, ASnapshotWithoutTheGeneratorKeepsTheEnvironmentsOwn) {
  Environment from({.seconds = 9, .stickiness = 0.5});
  Environment into({.seconds = 9, .stickiness = 0.5});
  from.reset(3);
  into.reset(4);
  play(from, 50);
  play(into, 70);
  const std::uint64_t own = into.snapshot().generator;
  into.restore(from.snapshot(false));
  EXPECT_EQ(into.snapshot().generator, own);
  EXPECT_EQ(into.episode().machine().polls(), from.episode().machine().polls());
  EXPECT_EQ(into.episode().state().random.state, from.episode().state().random.state);
  EXPECT_EQ(stateOf(into), stateOf(from));
  into.restore(from.snapshot());
  EXPECT_EQ(into.snapshot().generator, from.snapshot().generator);
  EXPECT_EQ(play(into, 100), play(from, 100));
}

// A stack holds the last observations, oldest first, and starts as the
// first one repeated; a snapshot brings it back.
TEST(Environment, StacksTheLastObservationsOldestFirst) {
  Environment stacked({.seconds = 21, .observation = {.stack = 3}});
  Environment single({.seconds = 21});
  stacked.reset(0);
  single.reset(0);
  EXPECT_EQ(stacked.observationShape(), (std::vector<std::size_t>{3, 81}));
  std::vector<std::vector<float>> frames(3, stateOf(single));
  Environment::Snapshot snapshot;
  std::vector<float> atSnapshot;
  for (int step = 0; step < 40; ++step) {
    std::vector<float> expected;
    for (const std::vector<float>& frame : frames) expected.insert(expected.end(), frame.begin(), frame.end());
    ASSERT_EQ(stateOf(stacked), expected) << "step " << step;
    if (step == 20) {
      snapshot = stacked.snapshot();
      atSnapshot = expected;
    }
    stacked.step(cycled(step));
    single.step(cycled(step));
    frames.erase(frames.begin());
    frames.push_back(stateOf(single));
  }
  stacked.restore(snapshot);
  EXPECT_EQ(stateOf(stacked), atSnapshot);
  Environment other({.seconds = 21, .observation = {.stack = 2}});
  other.reset(0);
  EXPECT_THROW(other.restore(snapshot), std::logic_error);
}

// Every cannon lost is counted in the step that lost it: a game loses its
// five guns and every extra one, and its rewards add up to its score.
TEST(Environment, CountsTheGunsLostAndTheReturn) {
  Environment environment({.seconds = 44});
  environment.reset(0);
  int lost = 0;
  int guns = environment.episode().guns();
  int fewer = 0;
  while (!environment.ended()) {
    const Transition t = environment.step(cycled(static_cast<int>(environment.steps())));
    lost += t.gunsLost;
    fewer += environment.episode().guns() < guns;
    guns = environment.episode().guns();
    EXPECT_EQ(t.gameOver, t.terminated);
  }
  const GameState& state = environment.episode().state();
  const int extra = static_cast<int>((state.nextBonus - 50000) / 50000);
  EXPECT_EQ(lost, 5 + extra);
  EXPECT_GE(lost, fewer);
  EXPECT_EQ(guns, 0);
  EXPECT_EQ(environment.episodeReturn(), state.score);
}

// Playing on, game over starts the next game in the same step: the step's
// reward is what the lost game gained, and the episode goes on.
TEST(Environment, PlaysOnThroughGameOverIntoTheNextGame) {
  Environment environment({.seconds = 44, .playsOn = true});
  environment.reset(0);
  Environment alone({.seconds = 44});
  alone.reset(0);
  int games = 0;
  for (int step = 0; games < 2; ++step) {
    const Transition t = environment.step(cycled(step));
    if (games == 0) {
      const Transition own = alone.step(cycled(step));
      EXPECT_EQ(t.reward, own.reward);
      EXPECT_EQ(t.gunsLost, own.gunsLost);
    }
    EXPECT_FALSE(t.terminated);
    if (t.gameOver) {
      ++games;
      EXPECT_EQ(environment.episode().game(), games + 1);
      EXPECT_EQ(environment.episode().guns(), 5);
      EXPECT_EQ(environment.episode().state().score, 0);
    }
  }
  EXPECT_TRUE(alone.ended());
}

// One environment's row of a batch's observations, as floats for either kind.
std::vector<float> rowOf(const BatchResults& batch, std::size_t i) {
  if (!batch.states.empty()) {
    const std::size_t n = batch.states.size() / batch.count;
    return {batch.states.begin() + i * n, batch.states.begin() + (i + 1) * n};
  }
  const std::size_t n = batch.pictures.size() / batch.count;
  return {batch.pictures.begin() + i * n, batch.pictures.begin() + (i + 1) * n};
}

std::vector<float> observationOf(const Environment& environment) {
  if (environment.options().observation.kind == ObservationKind::state) return stateOf(environment);
  std::vector<std::uint8_t> picture(environment.observationSize());
  environment.observe(picture);
  return {picture.begin(), picture.end()};
}

std::vector<std::uint64_t> seedsFrom(std::uint64_t first, int n) {
  std::vector<std::uint64_t> seeds(static_cast<std::size_t>(n));
  for (std::uint64_t& seed : seeds) seed = first++;
  return seeds;
}

// A batch plays as environments on their own, each of which whose episode
// ended starts the next from its seed plus the batch's size; with more
// environments than threads, and stepped in two halves as well as at once.
TEST(VectorEnvironment, PlaysAsEnvironmentsOnTheirOwn) {
  struct Case {
    int n;
    EnvironmentOptions options;
    bool halves;
  };
  const std::vector<Case> cases{
      {3, {.maxSteps = 40, .stickiness = 0.1}, false},
      {7,
       {.maxSteps = 25,
        .frameskip = 2,
        .observation = {.kind = ObservationKind::grayscale, .height = 84, .width = 84, .stack = 2}},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << " environments");
    const int n = c.n;
    VectorEnvironment batch(n, c.options);
    EXPECT_EQ(batch.threads(), std::min<int>(n, static_cast<int>(std::max(1u, std::thread::hardware_concurrency()))));
    std::vector<Environment> alone(static_cast<std::size_t>(n), Environment(c.options));
    BatchResults written(n, alone[0]);
    batch.reset(seedsFrom(20, n), {}, written.out());
    for (int i = 0; i < n; ++i) {
      alone[i].reset(20 + i);
      EXPECT_EQ(rowOf(written, i), observationOf(alone[i]));
      EXPECT_TRUE(written.began[i]);
      EXPECT_EQ(written.seeds[i], 20u + i);
    }
    for (int step = 0; step < 100; ++step) {
      const std::vector<Action> actions(n, cycled(step));
      if (c.halves) {
        batch.send(actions, written.out());
        EXPECT_THROW(batch.at(0), std::logic_error);
        batch.receive();
      } else {
        batch.step(actions, written.out());
      }
      for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(testing::Message() << "environment " << i << ", step " << step);
        Environment& own = alone[i];
        Transition t{};
        const bool begins = own.ended();
        if (begins) {
          own.reset(own.seed() + n);
          t.polls = own.episode().machine().polls();
        } else {
          t = own.step(actions[i]);
        }
        EXPECT_EQ(rowOf(written, i), observationOf(own));
        EXPECT_EQ(written.rewards[i], t.reward);
        EXPECT_EQ(written.terminated[i], t.terminated);
        EXPECT_EQ(written.truncated[i], t.truncated);
        EXPECT_EQ(written.polls[i], t.polls);
        EXPECT_EQ(written.guns[i], own.episode().guns());
        EXPECT_EQ(written.gunLost[i], t.gunsLost > 0);
        EXPECT_EQ(written.began[i], begins);
        EXPECT_EQ(written.seeds[i], begins ? own.seed() : 0);
        const bool ended = t.terminated || t.truncated;
        EXPECT_EQ(written.returns[i], ended ? own.episodeReturn() : 0);
        EXPECT_EQ(written.lengths[i], ended ? own.steps() : 0);
        EXPECT_EQ(written.times[i] > 0, ended);
      }
    }
    for (int i = 0; i < n; ++i) EXPECT_EQ(batch.at(i).seed(), alone[i].seed());
    EXPECT_GE(alone[1].seed(), 21u + 2 * n);  // two episodes ended at least
  }
}

TEST(VectorEnvironment, APartialResetStartsOnlyThePickedEnvironments) {
  constexpr int n = 3;
  VectorEnvironment batch(n, {});
  Environment like({});
  BatchResults written(n, like);
  batch.reset(seedsFrom(0, n), {}, written.out());
  for (int step = 0; step < 10; ++step) batch.step(std::vector<Action>(n, cycled(step)), written.out());
  const std::vector<float> first = rowOf(written, 0);
  const bool which[n] = {false, true, false};
  batch.reset(std::vector<std::uint64_t>{0, 99, 0}, which, written.out());
  like.reset(99);
  EXPECT_EQ(rowOf(written, 1), stateOf(like));
  EXPECT_EQ(rowOf(written, 0), first);
  EXPECT_EQ(batch.at(0).steps(), 10);
  EXPECT_EQ(batch.at(1).steps(), 0);
  EXPECT_EQ(std::vector<bool>(written.began.get(), written.began.get() + n), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(written.seeds[1], 99u);
}

TEST(VectorEnvironment, RefusesWhatItCannotDo) {
  constexpr int n = 2;
  VectorEnvironment batch(n, {});
  BatchResults written(n, Environment({}));
  EXPECT_THROW(batch.step(std::vector<Action>(n), written.out()), std::logic_error);
  const bool one[n] = {true, false};
  EXPECT_THROW(batch.reset(seedsFrom(0, n), one, written.out()), std::logic_error);
  EXPECT_THROW(batch.reset(seedsFrom(0, n + 1), {}, written.out()), std::invalid_argument);
  batch.reset(seedsFrom(0, n), {}, written.out());
  EXPECT_THROW(batch.step(std::vector<Action>(n + 1), written.out()), std::invalid_argument);
  EXPECT_THROW(batch.receive(), std::logic_error);
  batch.send(std::vector<Action>(n), written.out());
  EXPECT_THROW(batch.send(std::vector<Action>(n), written.out()), std::logic_error);
  batch.receive();
  EXPECT_THROW(VectorEnvironment(0, {}), std::invalid_argument);
}

}  // namespace
}  // namespace varlok
