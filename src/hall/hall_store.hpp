#pragma once
// The player's hall of fame on disk: every game finished in the window, in
// one SQLite file that every copy of the game the player starts shares, from
// the terminal and from the menu alike. The schema carries its version; a
// game goes in whole in one transaction or not at all; two copies writing at
// the same time each wait their turn. A file that is no database, or a
// damaged one, is never lost: it is set aside under a name of its own, the
// player is told, and a new one is begun.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "hall/kept_game.hpp"

namespace varlok {

// The hall cannot be opened or written; what() is one line naming the file.
struct HallError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The file's name in the user's data folder.
inline constexpr const char* hallName = "hall-of-fame.sqlite";
// Raised with every change to the schema.
inline constexpr int hallSchemaVersion = 1;

// Whether this build keeps a hall of fame: it needs SQLite.
bool keepsHall();

class HallStore {
 public:
  // Opens the file, made with its folder when missing; a damaged one is set
  // aside and `tell` told so in a line. Throws HallError.
  HallStore(std::filesystem::path file, const std::function<void(const std::string&)>& tell);
  ~HallStore();
  HallStore(const HallStore&) = delete;
  HallStore& operator=(const HallStore&) = delete;

  // Keeps a game, and returns its number. A file found damaged on the way is
  // set aside as at the opening, and the game kept in a new one. Throws
  // HallError.
  std::int64_t keep(const KeptGame& game);
  // Its place among the games kept, from 1 for the best.
  std::int64_t rankOf(std::int64_t id);
  // The best `count` games, best first, of equal scores the earlier first;
  // without their keys.
  std::vector<KeptGame> best(int count);
  // One game whole, or nothing.
  std::optional<KeptGame> game(std::int64_t id);
  // The game kept last, or nothing.
  std::optional<std::int64_t> latest();

  class Database;

 private:
  void open();
  // The database, opened again when the file is no longer the one it was
  // opened as.
  Database& current();
  // `read` on the database; a failure becomes a HallError.
  template <typename Read>
  auto reading(Read read) -> decltype(read(std::declval<Database&>()));
  void setAside(const std::string& why);

  std::filesystem::path file_;
  std::function<void(const std::string&)> tell_;
  std::unique_ptr<Database> db_;
  // The file the database was opened as (its device and inode).
  std::optional<std::pair<dev_t, ino_t>> opened_;
};

}  // namespace varlok
