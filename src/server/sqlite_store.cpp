/*
 * Keeps games in a table of one SQLite file, over a single connection that a mutex shares out
 * among threads. Opening the store sets the busy timeout and journal mode, brings the schema up to
 * date in one transaction, and only then prepares the four statements that live as long as the
 * store. A call locks the mutex, takes a Use of its statement, binds, steps, and copies out its
 * result before the Use resets the statement. Failed binds and steps throw StoreError with the
 * path in front.
 */
#include "server/sqlite_store.hpp"

#include <sqlite3.h>

#include <mutex>

namespace varlok {
namespace {

// The schema's versions, each from the one before; the version is kept in
// the database itself.
constexpr const char* migrations[] = {
    // 1: the games.
    "CREATE TABLE games ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"  // never used again after a delete
    " name TEXT NOT NULL,"
    " score INTEGER NOT NULL,"
    " date TEXT NOT NULL,"
    " game INTEGER NOT NULL,"
    " length_ms INTEGER NOT NULL,"
    " keys TEXT NOT NULL);"
    "CREATE INDEX games_best_first ON games (score DESC, id);",
};
// The loop in migrate() indexes the array up to schemaVersion - 1, so a new migration and the
// raised constant have to come together.
static_assert(std::size(migrations) == schemaVersion);

// Owns one prepared statement and finalizes it once, hence no copies. The path is held by
// reference and the connection by plain pointer, so both have to outlive it.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql, const std::string& path) : db_(db), path_(path) {
    // A throw here skips the destructor, but SQLite leaves the statement null when preparing
    // fails, so nothing leaks.
    if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) fail();
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // One use: the values bound, the rows stepped, then made ready again.
  class Use {
   public:
    explicit Use(Statement& statement) : s_(statement) {}
    // A reset alone keeps the old bindings; clearing them drops the pointers to the caller's text.
    // As a destructor it also runs when a step throws.
    ~Use() {
      sqlite3_reset(s_.statement_);
      sqlite3_clear_bindings(s_.statement_);
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

    Use& bind(int at, std::int64_t value) {
      if (sqlite3_bind_int64(s_.statement_, at, value) != SQLITE_OK) s_.fail();
      return *this;
    }
    // SQLITE_STATIC means the text is not copied: the string has to stay alive and unchanged until
    // the Use ends. Parameters count from 1, result columns from 0.
    Use& bind(int at, const std::string& text) {
      if (sqlite3_bind_text(s_.statement_, at, text.data(), static_cast<int>(text.size()), SQLITE_STATIC) !=
          SQLITE_OK) {
        s_.fail();
      }
      return *this;
    }
    // Whether there is a row.
    bool step() {
      const int result = sqlite3_step(s_.statement_);
      if (result != SQLITE_ROW && result != SQLITE_DONE) s_.fail();
      return result == SQLITE_ROW;
    }
    std::int64_t number(int column) const { return sqlite3_column_int64(s_.statement_, column); }
    std::string text(int column) const {
      // The text is fetched before its length, because fetching may convert the value. The bytes
      // belong to SQLite until the next step or reset, so they are copied out at once.
      const auto* bytes = sqlite3_column_text(s_.statement_, column);
      return {reinterpret_cast<const char*>(bytes),
              static_cast<std::size_t>(sqlite3_column_bytes(s_.statement_, column))};
    }

   private:
    Statement& s_;
  };

 private:
  [[noreturn]] void fail() const { throw StoreError(path_ + ": " + sqlite3_errmsg(db_)); }

  sqlite3* db_;
  const std::string& path_;
  sqlite3_stmt* statement_ = nullptr;
};

class Connection {
 public:
  explicit Connection(const std::string& path) {
    const int opened =
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // A failed open can still leave a handle, which has to be closed here as the destructor won't
    // run. The reason is copied first, since its text belongs to that handle.
    if (opened != SQLITE_OK) {
      const std::string reason = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(opened);
      sqlite3_close(db_);
      throw StoreError(path + ": " + reason);
    }
  }
  ~Connection() { sqlite3_close(db_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  sqlite3* get() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

class SqliteStore final : public Store {
 public:
  explicit SqliteStore(const std::string& path) : path_(path), db_(path) {
    // A write waits up to five seconds for another process's.
    sqlite3_busy_timeout(db_.get(), 5'000);
    run("PRAGMA journal_mode = WAL");
    migrate();
    // These need the games table to exist, so they are prepared after migrate(); being optional
    // lets them wait until then.
    add_.emplace(db_.get(),
                 "INSERT INTO games (name, score, date, game, length_ms, keys) VALUES (?, ?, ?, ?, ?, ?) RETURNING id",
                 path_);
    top_.emplace(db_.get(), "SELECT id, name, score, date, game, length_ms FROM games ORDER BY score DESC, id LIMIT ?",
                 path_);
    keys_.emplace(db_.get(), "SELECT keys FROM games WHERE id = ?", path_);
    remove_.emplace(db_.get(), "DELETE FROM games WHERE id = ?", path_);
  }

  std::int64_t add(const NewGame& game) override {
    const std::lock_guard lock(mutex_);
    Statement::Use use(*add_);
    use.bind(1, game.name).bind(2, game.score).bind(3, game.date).bind(4, game.game).bind(5, game.lengthMs);
    // RETURNING makes the new id column 0 of the row this step reaches.
    use.bind(6, game.keys).step();
    return use.number(0);
  }

  std::vector<GameEntry> top(int count) override {
    const std::lock_guard lock(mutex_);
    Statement::Use use(*top_);
    use.bind(1, count);
    std::vector<GameEntry> games;
    while (use.step()) {
      games.push_back(
          {use.number(0), use.text(1), use.number(2), use.text(3), static_cast<int>(use.number(4)), use.number(5)});
    }
    return games;
  }

  std::optional<std::string> keys(std::int64_t id) override {
    const std::lock_guard lock(mutex_);
    Statement::Use use(*keys_);
    use.bind(1, id);
    if (!use.step()) return std::nullopt;
    return use.text(0);
  }

  bool remove(std::int64_t id) override {
    const std::lock_guard lock(mutex_);
    Statement::Use use(*remove_);
    use.bind(1, id).step();
    // The count belongs to the connection's latest change, so it is read while the lock still
    // keeps other threads' statements out.
    return sqlite3_changes(db_.get()) > 0;
  }

 private:
  void run(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_.get(), sql, nullptr, nullptr, &message) != SQLITE_OK) {
      const std::string reason = message != nullptr ? message : sqlite3_errmsg(db_.get());
      sqlite3_free(message);
      throw StoreError(path_ + ": " + reason);
    }
  }

  // Under a write lock, so that two servers starting on one new file make
  // the schema once.
  void migrate() {
    // Begun outside the try: if this fails there is no transaction to roll back.
    run("BEGIN IMMEDIATE");
    try {
      run("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
      std::optional<std::int64_t> version;
      {
        Statement read(db_.get(), "SELECT version FROM schema_version", path_);
        Statement::Use use(read);
        if (use.step()) version = use.number(0);
      }
      if (!version) run("INSERT INTO schema_version VALUES (0)");
      // An empty optional compares less than any number, so a new file passes this check.
      if (version > schemaVersion) {
        throw StoreError(path_ + ": the schema is version " + std::to_string(*version) + ", newer than this server's " +
                         std::to_string(schemaVersion));
      }
      // Version n means the first n migrations have run: a new file starts at 0 and runs
      // migrations[0], while one at version 1 runs none.
      for (auto next = version.value_or(0); next < schemaVersion; ++next) run(migrations[next]);
      run(("UPDATE schema_version SET version = " + std::to_string(schemaVersion)).c_str());
      run("COMMIT");
    } catch (...) {
      // Called directly and not through run(), so that a failing rollback cannot replace the error
      // being rethrown.
      sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }

  // Members are destroyed in reverse order: the statements go before the connection, which SQLite
  // would refuse to close under them, and before the path they refer to.
  std::string path_;
  Connection db_;
  std::mutex mutex_;
  std::optional<Statement> add_, top_, keys_, remove_;
};

}  // namespace

std::unique_ptr<Store> openSqliteStore(const std::string& path) { return std::make_unique<SqliteStore>(path); }

}  // namespace varlok
