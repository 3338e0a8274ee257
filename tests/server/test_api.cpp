// The server program over HTTP, over either store: a true claim is stored and
// listed, every other claim is refused with its status and its reason and
// leaves nothing stored, a name is text and never markup, a flood meets the
// rate limit, and a game can be deleted.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <nlohmann/json.hpp>
#include <pqxx/pqxx>

#include <regex>

#include "each_store.hpp"
#include "server/score_server.hpp"
#include "server/store.hpp"
#include "server/verify.hpp"
#include "server_process.hpp"

namespace varlok {
namespace {

using Json = nlohmann::json;

const std::string corpus = VARLOK_SOURCE_DIR "/tests/replay/";

std::string claim(const std::string& name, std::int64_t score, const std::string& keys,
                  const std::string& hiscore = "") {
  Json body = {{"name", name}, {"score", score}, {"keys", keys}};
  if (!hiscore.empty()) body["hiscore"] = hiscore;
  return body.dump();
}

const std::string random777 = test::textOf(corpus + "random-777.keys");

class Api : public test::EachStore {
 protected:
  // A server on a new database.
  test::ServerProcess& start(std::vector<std::string> options = {}) {
    database_ = newDatabase();
    options.insert(options.end(), {"--database", database_});
    server_.emplace(options);
    return *server_;
  }
  // What the store holds, read past the server.
  std::vector<GameEntry> stored() const { return openStore(database_)->top(100); }
  const std::string& database() const { return database_; }
  // Changes the store behind the server's back.
  void alter(const std::string& sql) const {
    if (GetParam() == test::StoreKind::sqlite) {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(database_.c_str(), &db), SQLITE_OK);
      EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
      sqlite3_close(db);
    } else {
      pqxx::connection connection(database_);
      pqxx::work work(connection);
      work.exec(sql);
      work.commit();
    }
  }

 private:
  std::string database_;
  std::optional<test::ServerProcess> server_;
};
VARLOK_OVER_EACH_STORE(Api);

TEST_P(Api, ATrueClaimIsStoredListedAndReplaysFromItsKeys) {
  auto client = start().client();
  const auto first = client.Post("/api/games", claim("Ann", 15850, random777), "application/json");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 201) << first->body;
  const std::int64_t id = Json::parse(first->body).at("id");
  EXPECT_EQ(first->get_header_value("Location"), "/api/games/" + std::to_string(id) + "/keys");

  // A game that started from a high score carries it in its keys.
  const std::string h50000 = toBase64(test::readBytes(corpus + "start-50000.hiscore"));
  const auto second = client.Post("/api/games", claim("Bo", 144800, test::textOf(corpus + "long-game.keys"), h50000),
                                  "application/json");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->status, 201) << second->body;

  const auto top = client.Get("/api/top");
  ASSERT_TRUE(top);
  EXPECT_EQ(top->status, 200);
  EXPECT_EQ(top->get_header_value("Content-Type"), "application/json");
  const Json best = Json::parse(top->body);
  ASSERT_EQ(best.size(), 2u);
  EXPECT_EQ(best[0].at("name"), "Bo");
  EXPECT_EQ(best[0].at("score"), 144800);
  EXPECT_EQ(best[1].at("id"), id);
  EXPECT_EQ(best[1].at("game"), 2);
  EXPECT_TRUE(
      std::regex_match(best[1].at("date").get<std::string>(), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")));
  EXPECT_EQ(Json::parse(client.Get("/api/top?n=1")->body).size(), 1u);

  // The keys as verified: up to the claimed game over, and enough to show it
  // again.
  const auto keys = client.Get("/api/games/" + std::to_string(id) + "/keys");
  ASSERT_TRUE(keys);
  EXPECT_EQ(keys->status, 200);
  EXPECT_EQ(keys->get_header_value("Content-Type"), "text/plain; charset=utf-8");
  std::istringstream text(keys->body);
  const KeyScript script = readKeyScript(text, "served");
  EXPECT_EQ(script.seconds, 57);
  EXPECT_LE(script.keys.lastPoll(), 1574);
  EXPECT_GT(script.keys.size(), 100u);
  EXPECT_TRUE(verifyClaim(script, script.hiscore, 15850).shown);

  const auto withHiscore = client.Get("/api/games/" + Json::parse(second->body).at("id").dump() + "/keys");
  EXPECT_NE(withHiscore->body.find("\nhiscore " + h50000 + "\n"), std::string::npos);
}

TEST_P(Api, EveryOtherClaimIsRefusedWithItsReasonAndNothingIsStored) {
  auto& server = start();
  auto client = server.client();
  struct Case {
    std::string body;
    int status;
    std::string reason;
    std::string type = "application/json";
  };
  const Case cases[] = {
      {claim("Ann", 15851, random777), 422,
       "the key script left the program before a game over at 15851 points (its games ended at 6880, 15850, 19430, "
       "14030, 18930 points)"},
      {claim("Ann", 100, "seconds 30\n1 y\n1 Space\n"), 422,
       "the key script's keys ran out before a game over at 100 points (its games ended at 0 points)"},
      {claim("Ann", 0, test::textOf(corpus + "title-farewell.keys")), 422,
       "the key script left the program before a game over at 0 points"},
      // The title waits for a key long after the poll limit; a build with
      // sanitizers, ten times slower, runs out of processor time first.
      {claim("Ann", 0, "seconds 30\n1 y\n20000000 Space\n"), 422,
#ifdef __SANITIZE_ADDRESS__
       "the replay used its 1000 ms of processor time before a game over at 0 points"},
#else
       "the replay reached its limit of 10000000 polls before a game over at 0 points"},
#endif
      {claim("Ann", 15850, random777 + std::string(largestRequest, '#')), 413, "a request larger than 1 MiB"},
      {claim(std::string(25, 'A'), 15850, random777), 400,
       "name must be 1 to 24 characters of printable ASCII (32-126)"},
      {claim("Ann\x1b[31m", 15850, random777), 400, "name must be 1 to 24 characters of printable ASCII (32-126)"},
      {claim("Ann\n", 15850, random777), 400, "name must be 1 to 24 characters of printable ASCII (32-126)"},
      {claim("Ann", 15850, random777.substr(random777.find('\n') + 1)), 400,
       "keys: the key script has no 'seconds' line, so its replay would follow the clock"},
      {claim("Ann", 15850, random777 + "1 x\n"), 400, "keys:1185: poll number 1 is smaller than the one before (5772)"},
      {"{\"name\": \"Ann\", ", 400, "the body is not JSON (at byte 17)"},
      {claim("Ann", 15850, random777), 415, "a claim is sent as application/json", "application/x-www-form-urlencoded"},
  };
  for (const Case& c : cases) {
    const auto res = client.Post("/api/games", c.body, c.type);
    ASSERT_TRUE(res) << c.reason;
    EXPECT_EQ(res->status, c.status) << c.reason;
    EXPECT_EQ(res->body, c.reason + "\n");
  }
  const std::pair<std::string, int> gets[] = {
      {"/api/top?n=0", 400},
      {"/api/top?n=101", 400},
      {"/api/top?n=ten", 400},
      {"/api/games/1/keys", 404},
      {"/api/games/99999999999999999999/keys", 404},
      {"/api/nothing", 404},
      {"/", 404},
  };
  for (const auto& [path, status] : gets) {
    const auto res = client.Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, status) << path;
    EXPECT_EQ(std::count(res->body.begin(), res->body.end(), '\n'), 1) << path << ": " << res->body;
  }
  EXPECT_EQ(client.Get("/api/top")->body, "[]");
  EXPECT_EQ(server.stop(), 0);
  EXPECT_TRUE(stored().empty());
}

TEST_P(Api, ANameWithMarkupIsStoredAsSentAndReturnedAsText) {
  auto client = start().client();
  const std::string name = "<b onclick=x>&amp;</b>";
  const auto res = client.Post("/api/games", claim(name, 15850, random777), "application/json");
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 201) << res->body;
  EXPECT_EQ(stored().at(0).name, name);

  const auto top = client.Get("/api/top");
  EXPECT_EQ(top->get_header_value("Content-Type"), "application/json");
  EXPECT_EQ(top->get_header_value("X-Content-Type-Options"), "nosniff");
  EXPECT_EQ(top->body.find_first_of("<>&"), std::string::npos) << top->body;
  EXPECT_EQ(Json::parse(top->body).at(0).at("name"), name);
}

TEST_P(Api, AFloodPastTheRateLimitIsRefused) {
  auto client = start({"--rate-limit", "5"}).client();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(client.Get("/api/top")->status, 200) << i;
  const auto refused = client.Post("/api/games", claim("Ann", 15850, random777), "application/json");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 429);
  EXPECT_EQ(refused->body, "too many requests: at most 5 a minute from one address\n");
  EXPECT_EQ(refused->get_header_value("Retry-After"), "12");
  // Only a trusted proxy names the client.
  EXPECT_EQ(client.Get("/api/top", {{"X-Forwarded-For", "192.0.2.1"}})->status, 429);
  EXPECT_TRUE(stored().empty());
  // The page is not counted.
  EXPECT_EQ(client.Get("/")->status, 404);
}

TEST_P(Api, BehindATrustedProxyEachForwardedClientHasItsOwnLimit) {
  auto client = start({"--rate-limit", "1", "--trusted-proxy", "127.0.0.1"}).client();
  EXPECT_EQ(client.Get("/api/top", {{"X-Forwarded-For", "192.0.2.1"}})->status, 200);
  EXPECT_EQ(client.Get("/api/top", {{"X-Forwarded-For", "192.0.2.1"}})->status, 429);
  // The proxy adds the address it saw to what the client sent.
  EXPECT_EQ(client.Get("/api/top", {{"X-Forwarded-For", "192.0.2.1, 192.0.2.2"}})->status, 200);
  EXPECT_EQ(client.Get("/api/top", {{"X-Forwarded-For", "not an address"}})->status, 200);
  EXPECT_EQ(client.Get("/api/top")->status, 429);
}

TEST_P(Api, AStoreThatFailsIsA500UntilItIsBack) {
  auto& server = start();
  auto client = server.client();
  alter("ALTER TABLE games RENAME TO games_away");
  const auto refused = client.Post("/api/games", claim("Ann", 15850, random777), "application/json");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 500);
  EXPECT_EQ(refused->body, "the score store failed\n");
  EXPECT_EQ(client.Get("/api/top")->status, 500);
  EXPECT_NE(server.errorText().find("varlok-server: the store failed: "), std::string::npos);

  alter("ALTER TABLE games_away RENAME TO games");
  EXPECT_EQ(client.Get("/api/top")->body, "[]");
  EXPECT_EQ(client.Post("/api/games", claim("Ann", 15850, random777), "application/json")->status, 201);
}

TEST_P(Api, DeleteRemovesAGame) {
  auto& server = start();
  const auto res = server.client().Post("/api/games", claim("Ann", 15850, random777), "application/json");
  ASSERT_TRUE(res);
  const std::string id = Json::parse(res->body).at("id").dump();
  EXPECT_EQ(server.client().Get("/api/games/" + id + "/keys")->status, 200);

  const auto removed = test::ServerProcess::run({"--database", database(), "--delete", id});
  EXPECT_EQ(removed.status, 0) << removed.err;
  EXPECT_EQ(removed.out, "varlok-server: game " + id + " removed\n");
  EXPECT_EQ(server.client().Get("/api/games/" + id + "/keys")->status, 404);
  EXPECT_EQ(server.client().Get("/api/top")->body, "[]");
  const auto again = test::ServerProcess::run({"--database", database(), "--delete", id});
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.err, "varlok-server: no game " + id + "\n");
}

}  // namespace
}  // namespace varlok
