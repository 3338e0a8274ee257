/*
 * Keeps the games in PostgreSQL through a small pool of connections. The constructor opens the
 * first one, brings the schema up to date in a single transaction and puts the connection into the
 * pool. Each Store method then hands a job to use, which takes a connection, runs the job and
 * gives the connection back. The mutex guards the idle connections and the count of open ones, and
 * a pqxx::failure leaves as a StoreError without the password.
 */
#include "server/postgres_store.hpp"

#include <pqxx/pqxx>

#include <condition_variable>
#include <mutex>
#include <type_traits>
#include <vector>

namespace varlok {
namespace {

// The schema's versions, each from the one before; the version is kept in
// the database itself.
constexpr const char* migrations[] = {
    // 1: the games.
    "CREATE TABLE games ("
    " id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"  // never used again after a delete
    " name TEXT NOT NULL,"
    " score BIGINT NOT NULL,"
    " date TEXT NOT NULL,"
    " game INTEGER NOT NULL,"
    " length_ms BIGINT NOT NULL,"
    " keys TEXT NOT NULL);"
    "CREATE INDEX games_best_first ON games (score DESC, id);",
};
// The constructor indexes migrations by version, so a migration added without raising
// schemaVersion, or the reverse, must not compile.
static_assert(std::size(migrations) == schemaVersion);

// Servers starting together on a new database make its schema once, in turn
// under this lock (a number of the server's own).
constexpr const char* schemaLock = "SELECT pg_advisory_xact_lock(7265727)";

// At most this many connections: the server's threads wait for one.
constexpr std::size_t connections = 8;

// Runs of blanks become one space, and those at either end go: "FATAL:  no\n\tsuch table\n"
// becomes "FATAL: no such table".
std::string oneLine(const std::string& text) {
  std::string line;
  for (const char c : text) {
    const bool blank = c == '\n' || c == '\r' || c == '\t' || c == ' ';
    if (blank && (line.empty() || line.back() == ' ')) continue;
    line += blank ? ' ' : c;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

class PostgresStore final : public Store {
 public:
  explicit PostgresStore(const std::string& url) : url_(url), shown_(maskedDatabase(url)) {
    auto first = connect();
    try {
      pqxx::work work(*first);
      // Held until the transaction ends, so a second server waits here and then reads the version
      // the first one committed. It comes before the CREATE TABLE because even IF NOT EXISTS can
      // fail when two sessions run it at once.
      work.exec(schemaLock);
      work.exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
      const pqxx::result read = work.exec("SELECT version FROM schema_version");
      const int version = read.empty() ? 0 : read[0][0].as<int>();
      // The row has to exist for the UPDATE below to have something to change.
      if (read.empty()) work.exec("INSERT INTO schema_version VALUES (0)");
      if (version > schemaVersion) {
        throw StoreError(shown_ + ": the schema is version " + std::to_string(version) + ", newer than this server's " +
                         std::to_string(schemaVersion));
      }
      // migrations[next] leads from version next to next + 1, so a new database at version 0
      // starts with migrations[0]. PostgreSQL rolls back schema changes too: if one step fails,
      // both the tables and the version stay as they were.
      for (int next = version; next < schemaVersion; ++next) work.exec(migrations[next]);
      work.exec("UPDATE schema_version SET version = " + std::to_string(schemaVersion));
      work.commit();
    } catch (const pqxx::failure& failure) {
      throw StoreError(shown_ + ": " + scrubbed(failure.what()));
    }
    // No lock is needed, as no other thread can reach the store before its constructor ends. This
    // connection didn't come from take, so it is counted here.
    ++open_;
    idle_.push_back(std::move(first));
  }

  std::int64_t add(const NewGame& game) override {
    return use([&](pqxx::connection& connection) {
      pqxx::work work(connection);
      const pqxx::row row =
          work.exec_prepared1("add", game.name, game.score, game.date, game.game, game.lengthMs, game.keys);
      // Committed before the id is returned, so no caller learns the id of a game that was not
      // stored.
      work.commit();
      return row[0].as<std::int64_t>();
    });
  }

  std::vector<GameEntry> top(int count) override {
    return use([&](pqxx::connection& connection) {
      pqxx::read_transaction work(connection);
      std::vector<GameEntry> games;
      for (const pqxx::row& row : work.exec_prepared("top", count)) {
        games.push_back({row[0].as<std::int64_t>(), row[1].as<std::string>(), row[2].as<std::int64_t>(),
                         row[3].as<std::string>(), row[4].as<int>(), row[5].as<std::int64_t>()});
      }
      return games;
    });
  }

  std::optional<std::string> keys(std::int64_t id) override {
    // The return type is spelled out because nullopt and a string would otherwise give the lambda
    // two different ones.
    return use([&](pqxx::connection& connection) -> std::optional<std::string> {
      pqxx::read_transaction work(connection);
      const pqxx::result rows = work.exec_prepared("keys", id);
      if (rows.empty()) return std::nullopt;
      return rows[0][0].as<std::string>();
    });
  }

  bool remove(std::int64_t id) override {
    return use([&](pqxx::connection& connection) {
      pqxx::work work(connection);
      const pqxx::result rows = work.exec_prepared("remove", id);
      work.commit();
      // Deleting an id that isn't there is no error to SQL; it shows only as zero rows.
      return rows.affected_rows() > 0;
    });
  }

 private:
  // Prepared statements belong to one session, so every new connection is given its own set.
  std::unique_ptr<pqxx::connection> connect() const {
    try {
      auto connection = std::make_unique<pqxx::connection>(url_);
      // The schema's "already exists" notices are no news.
      pqxx::nontransaction(*connection).exec("SET client_min_messages TO warning");
      connection->prepare(
          "add",
          "INSERT INTO games (name, score, date, game, length_ms, keys) VALUES ($1, $2, $3, $4, $5, $6) RETURNING id");
      // Of equal scores the lower id comes first. top reads the columns by position, so their
      // order here must match its row[0] to row[5].
      connection->prepare("top",
                          "SELECT id, name, score, date, game, length_ms FROM games ORDER BY score DESC, id LIMIT $1");
      connection->prepare("keys", "SELECT keys FROM games WHERE id = $1");
      connection->prepare("remove", "DELETE FROM games WHERE id = $1");
      return connection;
    } catch (const pqxx::failure& failure) {
      throw StoreError(shown_ + ": " + scrubbed(failure.what()));
    }
  }

  // Runs `job` on a connection of the pool; a connection that broke is left
  // out, and made again when next needed.
  template <class Job>
  std::invoke_result_t<Job&, pqxx::connection&> use(Job job) {
    std::unique_ptr<pqxx::connection> connection = take();
    try {
      // Once given back, the connection may already serve another thread, so a job's result must
      // hold its own values and nothing tied to the connection.
      auto result = job(*connection);
      give(std::move(connection));
      return result;
    } catch (const pqxx::broken_connection& failure) {
      give(nullptr);
      throw StoreError(shown_ + ": " + scrubbed(failure.what()));
    } catch (const pqxx::in_doubt_error& failure) {
      give(nullptr);
      throw StoreError(shown_ + ": " + scrubbed(failure.what()));
    } catch (const pqxx::failure& failure) {
      // An error in a statement leaves the connection usable: the job's transaction was rolled
      // back when the exception left it.
      give(std::move(connection));
      throw StoreError(shown_ + ": " + scrubbed(failure.what()));
    }
  }

  std::unique_ptr<pqxx::connection> take() {
    std::unique_lock lock(mutex_);
    // Waits only when all eight are in use; below that a new one may be made.
    returned_.wait(lock, [&] { return !idle_.empty() || open_ < connections; });
    if (!idle_.empty()) {
      auto connection = std::move(idle_.back());
      idle_.pop_back();
      return connection;
    }
    // Counted before the lock is released, which reserves the place: with seven open, two threads
    // arriving together can't both make an eighth. Connecting is slow, so it happens without the
    // lock and holds up no other thread.
    ++open_;
    lock.unlock();
    try {
      return connect();
    } catch (...) {
      // Gives the reserved place back, or each failed attempt would shrink the pool for good.
      give(nullptr);
      throw;
    }
  }

  // Back into the pool; nothing for one that is gone.
  void give(std::unique_ptr<pqxx::connection> connection) {
    {
      const std::lock_guard lock(mutex_);
      if (connection) {
        idle_.push_back(std::move(connection));
      } else {
        // One fewer open lets a waiting thread make a new connection itself.
        --open_;
      }
    }
    // One connection or one free place serves one thread, so waking one is enough.
    returned_.notify_one();
  }

  // A message of libpq's on one line, without the password, should it ever
  // quote it.
  std::string scrubbed(const std::string& message) const { return hidingPassword(url_, oneLine(message)); }

  // Holds the password where the URL has one; messages use shown_ instead.
  std::string url_;
  std::string shown_;
  std::mutex mutex_;
  std::condition_variable returned_;
  std::vector<std::unique_ptr<pqxx::connection>> idle_;
  // Connections idle, in use or being made: at most `connections`, and changed under mutex_ once
  // the constructor is done.
  std::size_t open_ = 0;
};

}  // namespace

std::unique_ptr<Store> openPostgresStore(const std::string& url) { return std::make_unique<PostgresStore>(url); }

}  // namespace varlok
