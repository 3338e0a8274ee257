// Both stores keep games best first, never give a deleted game's number to
// another, and refuse a schema newer than their own.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <pqxx/pqxx>

#include "each_store.hpp"
#include "server/store.hpp"

namespace varlok {
namespace {

class Stores : public test::EachStore {};
VARLOK_OVER_EACH_STORE(Stores);

NewGame game(const std::string& name, std::int64_t score) {
  return {.name = name,
          .score = score,
          .date = "2024-05-01T12:00:00Z",
          .game = 2,
          .lengthMs = 61234,
          .keys = "seconds 30\n1 y\n"};
}

TEST_P(Stores, KeepGamesBestFirstAndNeverReuseANumber) {
  const std::string database = newDatabase();
  const auto store = openStore(database);
  const std::int64_t ids[] = {store->add(game("a", 100)), store->add(game("b", 300)), store->add(game("c", 300)),
                              store->add(game("d", 200))};
  EXPECT_LT(ids[0], ids[1]);
  EXPECT_LT(ids[1], ids[2]);
  EXPECT_LT(ids[2], ids[3]);
  // Of equal scores the earlier first.
  const std::vector<GameEntry> best = store->top(10);
  ASSERT_EQ(best.size(), 4u);
  EXPECT_EQ(best[0], (GameEntry{ids[1], "b", 300, "2024-05-01T12:00:00Z", 2, 61234}));
  EXPECT_EQ(best[1].id, ids[2]);
  EXPECT_EQ(best[2].id, ids[3]);
  EXPECT_EQ(best[3].id, ids[0]);
  EXPECT_EQ(store->top(2).size(), 2u);
  EXPECT_EQ(store->keys(ids[0]), "seconds 30\n1 y\n");
  EXPECT_EQ(store->keys(ids[3] + 1), std::nullopt);

  EXPECT_TRUE(store->remove(ids[3]));
  EXPECT_FALSE(store->remove(ids[3]));
  EXPECT_EQ(store->keys(ids[3]), std::nullopt);
  EXPECT_GT(store->add(game("e", 1)), ids[3]);

  // Another server on the same database sees the same games.
  EXPECT_EQ(openStore(database)->top(10), store->top(10));
}

TEST_P(Stores, RefuseASchemaNewerThanTheirOwn) {
  const std::string database = newDatabase();
  openStore(database)->add(game("a", 1));
  if (GetParam() == test::StoreKind::sqlite) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "UPDATE schema_version SET version = 2", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  } else {
    pqxx::connection connection(database);
    pqxx::work work(connection);
    work.exec("UPDATE schema_version SET version = 2");
    work.commit();
  }
  try {
    openStore(database);
    ADD_FAILURE() << "a newer schema was opened";
  } catch (const StoreError& error) {
    EXPECT_EQ(error.what(), database + ": the schema is version 2, newer than this server's 1");
  }
}

TEST(SqliteStore, AFileThatIsNoDatabaseIsRefusedAndKept) {
  test::TempDir folder;
  const std::vector<std::uint8_t> bytes(4096, 'x');
  test::writeBytes(folder.file("scores.sqlite"), bytes);
  EXPECT_THROW(openStore(folder.file("scores.sqlite")), StoreError);
  EXPECT_EQ(test::readBytes(folder.file("scores.sqlite")), bytes);
  EXPECT_THROW(openStore(folder.file("missing/scores.sqlite")), StoreError);
}

TEST(PostgresStore, ItsPasswordIsMaskedWhereverItIsShown) {
  const std::string url = "postgresql://varlok:s3cr%40t@db.example:5432/scores?password=hunter2&sslmode=require";
  EXPECT_EQ(maskedDatabase(url), "postgresql://varlok:***@db.example:5432/scores?password=***&sslmode=require");
  EXPECT_EQ(hidingPassword(url, "no s3cr%40t, s3cr@t or hunter2 here"), "no ***, *** or *** here");
  EXPECT_EQ(maskedDatabase("postgres://varlok@db/scores"), "postgres://varlok@db/scores");
  EXPECT_EQ(maskedDatabase("scores:secret@x.sqlite"), "scores:secret@x.sqlite");
}

}  // namespace
}  // namespace varlok
