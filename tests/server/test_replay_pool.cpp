// The line of replays is bounded: past it a claim is turned away at once,
// and those taken are all replayed.
#include <gtest/gtest.h>

#include <future>

#include "server/replay_pool.hpp"

namespace varlok {
namespace {

TEST(ReplayPool, TurnsAwayClaimsPastItsLineAndReplaysThoseTaken) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> begun;
  std::vector<std::future<Verdict>> taken;
  {
    ReplayPool pool(1, 2);
    const auto slow = [&](int game) {
      return [&, game] {
        released.wait();
        return Verdict{.shown = true, .game = game};
      };
    };
    auto first = pool.submit([&] {
      begun.set_value();
      released.wait();
      return Verdict{.shown = true, .game = 1};
    });
    ASSERT_TRUE(first);
    begun.get_future().wait();
    taken.push_back(std::move(*first));
    for (int game = 2; game <= 3; ++game) {
      auto next = pool.submit(slow(game));
      ASSERT_TRUE(next) << game;
      taken.push_back(std::move(*next));
    }
    EXPECT_FALSE(pool.submit(slow(4)));
    release.set_value();
  }
  for (int game = 1; game <= 3; ++game) EXPECT_EQ(taken[game - 1].get().game, game);
}

}  // namespace
}  // namespace varlok
