// The hall of fame's store: a game comes back byte for byte, the best come
// first, a damaged file is set aside and never lost, a newer schema is left
// alone, and two copies of the game writing at once both keep their games.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <thread>
#include <vector>

#include "hall/hall_store.hpp"
#include "support/temp_dir.hpp"

namespace varlok {
namespace {

KeptGame aGame(std::int64_t score) {
  return {.score = score,
          .date = "2026-12-18T04:35:10Z",
          .colour = false,
          .seconds = 61.25,
          .game = 3,
          .polls = 1661,
          // Every byte value, a zero first: the file's bytes as they were.
          .hiscore =
              [] {
                std::vector<std::uint8_t> bytes;
                for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<std::uint8_t>(b));
                return bytes;
              }(),
          .keys = "seconds 14\n1 n\n1 Space\n4 Space\n20 Del\n",
          .version = "1.2.3"};
}

struct Told {
  std::vector<std::string> lines;
  std::function<void(const std::string&)> into() {
    return [this](const std::string& line) { lines.push_back(line); };
  }
};

TEST(HallStore, AGameComesBackByteForByteAndTheBestFirst) {
  const test::TempDir dir;
  Told told;
  const std::filesystem::path file = dir.path() / "data" / hallName;
  std::int64_t id = 0;
  {
    HallStore store(file, told.into());
    id = store.keep(aGame(4370));
    store.keep(aGame(24650));
    store.keep(aGame(4370));
    KeptGame noFile = aGame(0);
    noFile.hiscore.clear();
    store.keep(noFile);
  }
  // Opened again, as the next start of the game does.
  HallStore store(file, told.into());
  KeptGame expected = aGame(4370);
  expected.id = id;
  EXPECT_EQ(store.game(id), expected);
  EXPECT_EQ(store.game(4)->hiscore, std::vector<std::uint8_t>{});
  EXPECT_EQ(store.game(99), std::nullopt);
  std::vector<std::pair<std::int64_t, std::int64_t>> best;
  for (const KeptGame& game : store.best(3)) {
    best.emplace_back(game.id, game.score);
    EXPECT_TRUE(game.keys.empty());
  }
  // Of equal scores the earlier first.
  EXPECT_EQ(best, (std::vector<std::pair<std::int64_t, std::int64_t>>{{2, 24650}, {1, 4370}, {3, 4370}}));
  EXPECT_EQ(store.rankOf(3), 3);
  EXPECT_EQ(store.latest(), 4);
  EXPECT_TRUE(told.lines.empty());
}

// Runs `sql` on a database file of its own.
void execute(const std::filesystem::path& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

TEST(HallStore, ADamagedFileIsSetAsideAndANewOneBegun) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    const char* why;
  };
  const std::vector<Case> cases{
      {"no database at all",
       [](const std::filesystem::path& file) { test::writeBytes(file, std::vector<std::uint8_t>(5000, 'x')); },
       "file is not a database"},
      {"another program's database",
       [](const std::filesystem::path& file) { execute(file, "CREATE TABLE notes (text TEXT)"); },
       "another program's database"},
      {"a database cut short",
       [](const std::filesystem::path& file) {
         {
           HallStore store(file, [](const std::string&) {});
           KeptGame longer = aGame(1);
           longer.keys.append(20'000, 'x');
           for (int i = 0; i < 8; ++i) store.keep(longer);
         }
         std::vector<std::uint8_t> bytes = test::readBytes(file);
         bytes.resize(bytes.size() / 2);
         test::writeBytes(file, bytes);
       },
       ""},
  };
  for (const Case& c : cases) {
    const test::TempDir dir;
    const std::filesystem::path file = dir.path() / hallName;
    c.make(file);
    const std::vector<std::uint8_t> before = test::readBytes(file);
    Told told;
    HallStore store(file, told.into());
    ASSERT_EQ(told.lines.size(), 1U) << c.name;
    EXPECT_NE(told.lines[0].find("was damaged"), std::string::npos) << c.name << ": " << told.lines[0];
    EXPECT_NE(told.lines[0].find(c.why), std::string::npos) << c.name << ": " << told.lines[0];
    EXPECT_NE(told.lines[0].find(file.string() + ".damaged-1"), std::string::npos) << c.name << ": " << told.lines[0];
    EXPECT_EQ(test::readBytes(file.string() + ".damaged-1"), before) << c.name;
    EXPECT_EQ(store.keep(aGame(10)), 1) << c.name;
    EXPECT_EQ(store.best(10).size(), 1U) << c.name;
  }
}

TEST(HallStore, ANewerSchemaIsLeftAsItIs) {
  const test::TempDir dir;
  const std::filesystem::path file = dir.path() / hallName;
  execute(file, "CREATE TABLE games (id INTEGER PRIMARY KEY); PRAGMA user_version = 99");
  const std::vector<std::uint8_t> before = test::readBytes(file);
  try {
    HallStore store(file, [](const std::string&) {});
    FAIL() << "opened";
  } catch (const HallError& error) {
    EXPECT_NE(std::string(error.what()).find("newer Varlok (schema 99)"), std::string::npos) << error.what();
  }
  EXPECT_EQ(test::readBytes(file), before);
}

TEST(HallStore, TwoCopiesWritingAtOnceBothKeepTheirGames) {
  const test::TempDir dir;
  const std::filesystem::path file = dir.path() / hallName;
  constexpr int each = 40;
  const auto copy = [&](std::int64_t scores) {
    HallStore store(file, [](const std::string& line) { ADD_FAILURE() << line; });
    for (int i = 0; i < each; ++i) store.keep(aGame(scores + i));
  };
  std::thread first(copy, 0);
  std::thread second(copy, 1000);
  first.join();
  second.join();
  HallStore store(file, [](const std::string&) {});
  EXPECT_EQ(store.latest(), 2 * each);
  EXPECT_EQ(store.best(1).at(0).score, 1000 + each - 1);
}

}  // namespace
}  // namespace varlok
