#pragma once
// Where the server keeps the games it verified: SQLite in one file by
// default, PostgreSQL for several servers sharing one database. Every
// statement is prepared, its values bound; every change is one transaction.
// The schema carries its version, and a store of a newer version is refused.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace varlok {

struct NewGame {
  std::string name;
  std::int64_t score = 0;
  std::string date;  // UTC, "2024-05-01T12:00:00Z"
  int game = 0;      // which game of its key script
  std::int64_t lengthMs = 0;
  std::string keys;  // the key script as verified
};

// A game as the list of the best shows it.
struct GameEntry {
  std::int64_t id = 0;
  std::string name;
  std::int64_t score = 0;
  std::string date;
  int game = 0;
  std::int64_t lengthMs = 0;
  bool operator==(const GameEntry&) const = default;
};

// A store that cannot be opened or failed; what() is one line and never
// holds a password.
struct StoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Store {
 public:
  virtual ~Store() = default;
  // Each may be called from any thread.
  virtual std::int64_t add(const NewGame& game) = 0;
  // The best `count` games, best first; of equal scores the earlier.
  virtual std::vector<GameEntry> top(int count) = 0;
  virtual std::optional<std::string> keys(std::int64_t id) = 0;
  // Whether there was such a game.
  virtual bool remove(std::int64_t id) = 0;
};

// The schema this server makes and reads.
inline constexpr int schemaVersion = 1;

// "postgresql://..." or "postgres://..." (libpq's URL, its password best left
// to PGPASSWORD or ~/.pgpass), else a SQLite file made when missing.
std::unique_ptr<Store> openStore(const std::string& database);

bool isPostgresUrl(const std::string& database);

// The database as a message may name it: the password of a URL masked.
std::string maskedDatabase(const std::string& database);
// A message with every spelling of the database's password in it masked.
std::string hidingPassword(const std::string& database, std::string message);

}  // namespace varlok
