#pragma once
// The window's hall of fame: each game the player finishes in the window is
// kept by a thread of its own, so that the disk never costs the game its
// pace, and sent from there to a score server when the player asked for
// it. The list (Ctrl+H) and the playbacks come from the same store. What
// goes wrong costs one line on standard error and a notice, never the game.
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "hall/game_keeper.hpp"
#include "hall/game_sender.hpp"
#include "hall/hall_store.hpp"
#include "host/window.hpp"
#include "run/run.hpp"

namespace varlok {

class PlayerHall final : public GameHall {
 public:
  // `file`: the store, opened now; `version`: the program's, kept with each
  // game; `exports`: the folder a game saved as a key script goes into;
  // `sender`: where each finished game is sent as well, if anywhere.
  PlayerHall(std::filesystem::path file, std::string version, std::filesystem::path exports,
             std::optional<GameSender> sender = std::nullopt);
  // Keeps (and sends) the games still waiting.
  ~PlayerHall() override;
  PlayerHall(const PlayerHall&) = delete;
  PlayerHall& operator=(const PlayerHall&) = delete;

  // After each step of the run the player plays (made with keepsItsStart):
  // a game that reached game over is kept.
  void stepped(Run& run);

  HallView top() override;
  std::string watch(std::int64_t id, Host& screen) override;
  std::string watchLast(Host& screen) override;
  std::string save(std::int64_t id) override;
  std::string news() override;

 private:
  void work();
  // A failure for standard error and the window.
  void tell(const std::string& line);
  std::string play(const KeptGame& game, Host& screen);
  // One game whole from the store, or why not.
  std::optional<KeptGame> find(std::int64_t id, std::string& failure);

  GameKeeper keeper_;
  std::filesystem::path exports_;
  std::optional<GameSender> sender_;
  std::optional<KeptGame> last_;  // the last game finished in this program
  std::mutex storeLock_;          // the store serves the worker and the window
  std::optional<HallStore> store_;
  std::string storeFailure_;  // why there is no store
  std::mutex lock_;           // what follows
  std::condition_variable wake_;
  std::deque<KeptGame> waiting_;
  bool closing_ = false;
  std::string news_;
  std::thread worker_;
};

// A UTC date as the hall of fame keeps it ("2024-05-01T12:00:00Z") as the
// player reads it: the day in the local time zone, "2024-05-01".
std::string localDay(const std::string& utc);

}  // namespace varlok
