/*
 * Keeps finished games in one SQLite table and reads them back by rank, number or age. The public
 * calls reach the connection through current(), which opens the file again when its path names
 * another one; open() checks the file, brings the schema up to date and remembers the file's
 * identity. SQLite's refusals travel inside as SqlFailure and leave as HallError. Damage found
 * while opening or writing moves the file aside and the work is tried once more; damage met by a
 * read itself is only reported.
 */
#include "hall/hall_store.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace varlok {
namespace {

// The schema's versions, each from the one before; the version is kept in
// the database itself (user_version).
constexpr const char* migrations[] = {
    // 1: the games.
    "CREATE TABLE games ("
    " id INTEGER PRIMARY KEY,"
    " score INTEGER NOT NULL,"
    " date TEXT NOT NULL,"
    " colour INTEGER NOT NULL,"
    " seconds REAL NOT NULL,"
    " game INTEGER NOT NULL,"
    " polls INTEGER NOT NULL,"
    " hiscore BLOB NOT NULL,"
    " keys TEXT NOT NULL,"
    " version TEXT NOT NULL);"
    "CREATE INDEX games_best_first ON games (score DESC, id);",
};
// A new schema version needs its own entry, since open() runs entry N to go from version N to N +
// 1.
static_assert(std::size(migrations) == hallSchemaVersion);

// Another copy of the game holds the file for a moment while it writes:
// wait this long for it.
constexpr int busyMilliseconds = 10'000;

// SQLite refused; `code` says how.
struct SqlFailure : std::runtime_error {
  SqlFailure(int result, const std::string& message) : std::runtime_error(message), code(result) {}
  int code;
};

// The file holds something other than a sound hall of fame.
struct Damaged : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Extended codes keep the primary code in the low byte: 267 (SQLITE_CORRUPT_VTAB) & 0xFF is 11,
// SQLITE_CORRUPT.
bool isDamage(int code) { return (code & 0xFF) == SQLITE_CORRUPT || (code & 0xFF) == SQLITE_NOTADB; }

// Holds a lock on a file beside the hall while it lives, so that copies of
// the game opening a damaged hall at once set it aside once. A file system
// without locks goes without.
class OpeningLock {
 public:
  // The lock sits on a file of its own because the hall itself may be renamed while it is held.
  // flock waits for another holder, and a signal that interrupts the wait only starts it again.
  explicit OpeningLock(const std::filesystem::path& hall) {
    fd_ = ::open((hall.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    while (fd_ >= 0 && flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~OpeningLock() {
    if (fd_ >= 0) close(fd_);
  }
  OpeningLock(const OpeningLock&) = delete;
  OpeningLock& operator=(const OpeningLock&) = delete;

 private:
  int fd_ = -1;
};

std::string reasonOf(const std::error_code& error) { return error.message(); }

// Which file a path names now; nothing when none.
std::optional<std::pair<dev_t, ino_t>> identityOf(const std::filesystem::path& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return std::nullopt;
  return std::pair{status.st_dev, status.st_ino};
}

}  // namespace

bool keepsHall() { return true; }

class HallStore::Database {
 public:
  explicit Database(const std::filesystem::path& file) {
    // SQLITE_OPEN_NOMUTEX leaves out SQLite's own locking of the connection, so a store must be
    // used by one thread at a time, as PlayerHall does with storeLock_.
    const int opened =
        sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (opened != SQLITE_OK) {
      // The message belongs to the connection, so it is copied before the close. A failed open can
      // still leave a handle, and the destructor does not run when the constructor throws, so it
      // is closed here.
      const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(opened);
      sqlite3_close_v2(db_);
      throw SqlFailure(opened, message);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, busyMilliseconds);
  }
  ~Database() { sqlite3_close_v2(db_); }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  void run(const char* sql) {
    if (const int result = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); result != SQLITE_OK) fail(result);
  }
  [[noreturn]] void fail(int result) { throw SqlFailure(result, sqlite3_errmsg(db_)); }
  // Undoes the transaction under way, if any; a failure here changes
  // nothing of what is reported.
  void rollBack() { sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr); }

  // One statement, its values bound by position from 1, its rows stepped.
  class Statement {
   public:
    Statement(Database& db, const char* sql) : db_(db) {
      if (const int result = sqlite3_prepare_v2(db.db_, sql, -1, &statement_, nullptr); result != SQLITE_OK) {
        db.fail(result);
      }
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int at, std::int64_t value) { return check(sqlite3_bind_int64(statement_, at, value)); }
    Statement& bind(int at, double value) { return check(sqlite3_bind_double(statement_, at, value)); }
    // SQLITE_STATIC makes no copy, so the bound text must outlive the statement's steps; keep()
    // binds the fields of its caller's game.
    Statement& bind(int at, const std::string& text) {
      return check(sqlite3_bind_text64(statement_, at, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8));
    }
    Statement& bind(int at, const std::vector<std::uint8_t>& bytes) {
      // An empty blob, not NULL.
      static const std::uint8_t none = 0;
      // An empty vector's data() may be null, which SQLite would bind as NULL and the hiscore
      // column's NOT NULL would refuse.
      return check(
          sqlite3_bind_blob64(statement_, at, bytes.empty() ? &none : bytes.data(), bytes.size(), SQLITE_STATIC));
    }
    // Whether there is a row.
    bool step() {
      const int result = sqlite3_step(statement_);
      if (result != SQLITE_ROW && result != SQLITE_DONE) db_.fail(result);
      return result == SQLITE_ROW;
    }
    std::int64_t integer(int column) const { return sqlite3_column_int64(statement_, column); }
    bool isNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
    double real(int column) const { return sqlite3_column_double(statement_, column); }
    std::string text(int column) const {
      // The text is fetched before its length, since fetching may convert the value and change its
      // byte count.
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
      return text == nullptr ? std::string()
                             : std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
    }
    std::vector<std::uint8_t> bytes(int column) const {
      const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_, column));
      return bytes == nullptr ? std::vector<std::uint8_t>()
                              : std::vector<std::uint8_t>(bytes, bytes + sqlite3_column_bytes(statement_, column));
    }

   private:
    Statement& check(int result) {
      if (result != SQLITE_OK) db_.fail(result);
      return *this;
    }

    Database& db_;
    sqlite3_stmt* statement_ = nullptr;
  };

  std::int64_t lastId() const { return sqlite3_last_insert_rowid(db_); }

 private:
  sqlite3* db_ = nullptr;
};

HallStore::HallStore(std::filesystem::path file, const std::function<void(const std::string&)>& tell)
    : file_(std::move(file)), tell_(tell) {
  std::error_code error;
  std::filesystem::create_directories(file_.parent_path(), error);
  if (error) throw HallError("cannot make the folder of the hall of fame " + file_.string() + ": " + reasonOf(error));
  open();
}

HallStore::~HallStore() = default;

// Tries at most twice: damage at the first try sets the file aside and the second starts on a
// fresh one; damage again is an error. The lock covers the check, the setting aside and the new
// file, so another copy waits and then finds the finished one.
void HallStore::open() {
  const OpeningLock lock(file_);
  for (int tries = 0;; ++tries) {
    try {
      db_ = std::make_unique<Database>(file_);
      Database& db = *db_;
      {
        // sqlite3_open_v2 does not read the file yet, so a file that is no database shows up here.
        // A sound one gives a single row, "ok".
        Database::Statement check(db, "PRAGMA quick_check");
        if (!check.step() || check.text(0) != "ok") throw Damaged("its check found " + check.text(0));
      }
      // Takes the write lock before the version is read, so two copies cannot both find 0 and
      // create the tables.
      db.run("BEGIN IMMEDIATE");
      try {
        Database::Statement version(db, "PRAGMA user_version");
        version.step();
        const std::int64_t found = version.integer(0);
        // HallError is neither of the types caught at the end of the loop, so it leaves open() and
        // the file keeps its name.
        if (found > hallSchemaVersion) {
          throw HallError("the hall of fame " + file_.string() + " is of a newer Varlok (schema " +
                          std::to_string(found) + "); it is left as it is");
        }
        // A file just made has version 0 and no tables; version 0 with tables was not made by the
        // migrations.
        if (found == 0) {
          Database::Statement tables(db, "SELECT count(*) FROM sqlite_master");
          tables.step();
          if (tables.integer(0) != 0) throw Damaged("it is another program's database");
        }
        // With found = 0 and hallSchemaVersion = 1 this runs migrations[0] and writes version 1.
        // Both are in the transaction, so a failure leaves neither.
        for (std::int64_t next = found; next < hallSchemaVersion; ++next) {
          db.run(migrations[next]);
          db.run(("PRAGMA user_version = " + std::to_string(next + 1)).c_str());
        }
        db.run("COMMIT");
      } catch (...) {
        db.rollBack();
        throw;
      }
      opened_ = identityOf(file_);
      return;
    } catch (const SqlFailure& failure) {
      if (!isDamage(failure.code) || tries > 0) {
        db_.reset();
        throw HallError("cannot open the hall of fame " + file_.string() + ": " + failure.what());
      }
      setAside(failure.what());
    } catch (const Damaged& damage) {
      if (tries > 0) throw HallError("cannot open the hall of fame " + file_.string() + ": " + damage.what());
      setAside(damage.what());
    }
  }
}

// The caller must hold the OpeningLock, or another copy could pick the same free number or move a
// file just begun.
void HallStore::setAside(const std::string& why) {
  db_.reset();
  std::filesystem::path aside;
  for (int number = 1;; ++number) {
    aside = file_.string() + ".damaged-" + std::to_string(number);
    std::error_code error;
    if (!std::filesystem::exists(aside, error) && !error) break;
    if (number == 9999) throw HallError("cannot set aside the damaged hall of fame " + file_.string());
  }
  // A journal left beside it belongs to it.
  for (const char* part : {"", "-journal", "-wal", "-shm"}) {
    const std::filesystem::path from = file_.string() + part;
    std::error_code error;
    if (!std::filesystem::exists(from, error)) continue;
    // The suffix goes after the new name, as in hall.sqlite-wal to hall.sqlite.damaged-1-wal,
    // because SQLite finds a journal by its database's name.
    std::filesystem::rename(from, aside.string() + part, error);
    if (error) {
      throw HallError("the hall of fame " + file_.string() + " is damaged (" + why +
                      ") and cannot be set aside: " + reasonOf(error));
    }
  }
  tell_("the hall of fame " + file_.string() + " was damaged (" + why + "); it is kept as " + aside.string() +
        " and a new one begun");
}

HallStore::Database& HallStore::current() {
  // Another copy may have set the file aside and begun a new one since.
  if (!db_ || identityOf(file_) != opened_) {
    db_.reset();
    open();
  }
  return *db_;
}

std::int64_t HallStore::keep(const KeptGame& game) {
  for (int tries = 0;; ++tries) {
    try {
      Database& db = current();
      db.run("BEGIN IMMEDIATE");
      try {
        Database::Statement insert(
            db,
            "INSERT INTO games (score, date, colour, seconds, game, polls, hiscore, keys, version)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        insert.bind(1, game.score)
            .bind(2, game.date)
            .bind(3, std::int64_t{game.colour ? 1 : 0})
            .bind(4, game.seconds)
            .bind(5, std::int64_t{game.game})
            .bind(6, game.polls)
            .bind(7, game.hiscore)
            .bind(8, game.keys)
            .bind(9, game.version);
        insert.step();
        const std::int64_t id = db.lastId();
        db.run("COMMIT");
        return id;
      } catch (...) {
        db.rollBack();
        throw;
      }
    } catch (const SqlFailure& failure) {
      if (!isDamage(failure.code) || tries > 0) {
        throw HallError("cannot keep the game in the hall of fame " + file_.string() + ": " + failure.what());
      }
      // The next try opens the file again through current() and takes the same lock on another
      // descriptor, so this one must end with the block. If the path already names another file,
      // another copy has set the damaged one aside, and only the connection is dropped.
      const OpeningLock lock(file_);
      if (identityOf(file_) == opened_) setAside(failure.what());
      db_.reset();
    }
  }
}

namespace {

// listedGame reads these by position, so the two change together; game() adds hiscore and keys
// after them as columns 8 and 9.
constexpr const char* listed = "id, score, date, colour, seconds, game, polls, version";

KeptGame listedGame(const HallStore::Database::Statement& row) {
  return {.id = row.integer(0),
          .score = row.integer(1),
          .date = row.text(2),
          .colour = row.integer(3) != 0,
          .seconds = row.real(4),
          .game = static_cast<std::int32_t>(row.integer(5)),
          .polls = row.integer(6),
          .version = row.text(7)};
}

}  // namespace

template <typename Read>
auto HallStore::reading(Read read) -> decltype(read(std::declval<Database&>())) {
  try {
    return read(current());
  } catch (const SqlFailure& failure) {
    throw HallError("cannot read the hall of fame " + file_.string() + ": " + failure.what());
  }
}

std::int64_t HallStore::rankOf(std::int64_t id) {
  return reading([&](Database& db) {
    // Counts the better games and adds one. With scores 500, 700 and 500 under ids 1, 2 and 3, id
    // 3 has 700 above it and the equal but earlier id 1, so it ranks 3.
    Database::Statement rank(db,
                             "SELECT count(*) FROM games, (SELECT score AS its FROM games WHERE id = ?1)"
                             " WHERE score > its OR (score = its AND id < ?1)");
    rank.bind(1, id);
    rank.step();
    return rank.integer(0) + 1;
  });
}

std::vector<KeptGame> HallStore::best(int count) {
  return reading([&](Database& db) {
    Database::Statement best(db,
                             (std::string("SELECT ") + listed + " FROM games ORDER BY score DESC, id LIMIT ?").c_str());
    best.bind(1, std::int64_t{count});
    std::vector<KeptGame> games;
    while (best.step()) games.push_back(listedGame(best));
    return games;
  });
}

std::optional<KeptGame> HallStore::game(std::int64_t id) {
  return reading([&](Database& db) -> std::optional<KeptGame> {
    Database::Statement one(db, (std::string("SELECT ") + listed + ", hiscore, keys FROM games WHERE id = ?").c_str());
    one.bind(1, id);
    if (!one.step()) return std::nullopt;
    KeptGame game = listedGame(one);
    game.hiscore = one.bytes(8);
    game.keys = one.text(9);
    return game;
  });
}

std::optional<std::int64_t> HallStore::latest() {
  return reading([&](Database& db) -> std::optional<std::int64_t> {
    Database::Statement last(db, "SELECT max(id) FROM games");
    last.step();
    // max over an empty table still gives one row, holding NULL.
    if (last.isNull(0)) return std::nullopt;
    return last.integer(0);
  });
}

}  // namespace varlok
