// The server program itself: the page's files served from what was read at
// the start and nothing else, its command line, a database password never
// printed, and over PostgreSQL the same answers as over SQLite, with several
// servers sharing one database.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <regex>

#include "postgres_cluster.hpp"
#include "server_process.hpp"

namespace varlok {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

void write(const fs::path& file, const std::string& text) { test::writeBytes(file, {text.begin(), text.end()}); }

TEST(Program, ServesThePagesFilesAndNothingOutsideThem) {
  test::TempDir folder;
  fs::create_directories(folder.path() / "page" / "sub");
  write(folder.path() / "page" / "index.html", "<p>page</p>");
  write(folder.path() / "page" / "sub" / "game.js", "let x;");
  write(folder.path() / "page" / "varlok.wasm", std::string("\0asm", 4));
  write(folder.path() / "secret.txt", "secret");
  test::ServerProcess server({"--page", folder.file("page"), "--database", folder.file("scores.sqlite")});
  // Read once at the start: a file that comes later is not served.
  write(folder.path() / "page" / "later.html", "later");
  auto client = server.client();

  const std::tuple<std::string, int, std::string, std::string> requests[] = {
      {"/", 200, "<p>page</p>", "text/html; charset=utf-8"},
      {"/index.html", 200, "<p>page</p>", "text/html; charset=utf-8"},
      {"/sub/game.js", 200, "let x;", "text/javascript; charset=utf-8"},
      {"/varlok.wasm", 200, std::string("\0asm", 4), "application/wasm"},
      {"/later.html", 404, "no such page\n", "text/plain; charset=utf-8"},
      {"/../secret.txt", 404, "no such page\n", "text/plain; charset=utf-8"},
      {"/%2e%2e/secret.txt", 404, "no such page\n", "text/plain; charset=utf-8"},
      {"/sub/../../secret.txt", 404, "no such page\n", "text/plain; charset=utf-8"},
      {"/sub/", 404, "no such page\n", "text/plain; charset=utf-8"},
      {"/sub", 404, "no such page\n", "text/plain; charset=utf-8"},
      {"//etc/passwd", 404, "no such page\n", "text/plain; charset=utf-8"},
  };
  for (const auto& [path, status, body, type] : requests) {
    const auto res = client.Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, status) << path;
    EXPECT_EQ(res->body, body) << path;
    EXPECT_EQ(res->get_header_value("Content-Type"), type) << path;
  }
  EXPECT_EQ(client.Get("/api/top")->body, "[]");
}

TEST(Program, AMissingPageLeavesTheApiAlone) {
  test::TempDir folder;
  test::ServerProcess server({"--page", folder.file("nothing"), "--database", folder.file("scores.sqlite")});
  EXPECT_EQ(server.errorText(),
            "varlok-server: no page in " + folder.file("nothing") + " (no index.html): serving the API alone\n");
  EXPECT_EQ(server.client().Get("/")->body, "no page here: this server answers its API alone\n");
  EXPECT_EQ(server.client().Get("/api/top")->status, 200);
}

TEST(Program, ABadCommandLineIsRefusedInOneLine) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--port", "65536"}, "varlok-server: --port takes a whole number from 0 to 65535, not '65536'"},
      {{"--rate-limit", "0"}, "varlok-server: --rate-limit takes a whole number from 1 to 1000000000, not '0'"},
      {{"--delete", "x"}, "varlok-server: --delete takes a whole number from 1 to 9223372036854775807, not 'x'"},
      {{"--database"}, "varlok-server: --database needs a value"},
      {{"--colour"}, "varlok-server: unknown option '--colour'"},
  };
  for (const auto& [arguments, message] : cases) {
    const auto run = test::ServerProcess::run(arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), message);
  }
  EXPECT_EQ(test::ServerProcess::run({"--help"}).status, 0);
}

TEST(Program, ADatabasePasswordIsNeverPrinted) {
  const std::string url =
      "postgresql://varlok:s3cr%40t@127.0.0.1:" + std::to_string(test::freePort()) + "/scores?password=hunter2";
  for (const auto& arguments :
       {std::vector<std::string>{"--database", url}, std::vector<std::string>{"--database", url, "--delete", "1"}}) {
    const auto run = test::ServerProcess::run(arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.starts_with("varlok-server: cannot open the database postgresql://varlok:***@127.0.0.1:"))
        << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    for (const char* password : {"s3cr", "hunter2"}) {
      EXPECT_EQ((run.out + run.err).find(password), std::string::npos) << run.err;
    }
  }
}

// The requests of one visit, and what the server answered, its dates left
// out.
std::vector<std::string> visit(test::ServerProcess& server) {
  const std::string random777 = test::textOf(VARLOK_SOURCE_DIR "/tests/replay/random-777.keys");
  const auto body = [&](const std::string& name, int score) {
    return Json{{"name", name}, {"score", score}, {"keys", random777}}.dump();
  };
  auto client = server.client();
  std::vector<httplib::Result> results;
  for (const auto& [name, score] :
       {std::pair{"<i>Ann</i>", 15850}, {"Bo", 6880}, {"Cy", 19430}, {"Di", 15850}, {"Ed", 15851}, {"", 6880}}) {
    results.push_back(client.Post("/api/games", body(name, score), "application/json"));
  }
  for (const char* path : {"/api/top", "/api/top?n=2", "/api/games/2/keys", "/api/games/9/keys", "/api/top?n=0"}) {
    results.push_back(client.Get(path));
  }
  std::vector<std::string> answers;
  for (const auto& result : results) {
    EXPECT_TRUE(result);
    answers.push_back(std::to_string(result->status) + " " + result->get_header_value("Content-Type") + " " +
                      std::regex_replace(result->body, std::regex(R"("date":"[^"]*")"), R"("date":"")"));
  }
  return answers;
}

TEST(Program, OverPostgresAnswersAsOverSqliteAndServersShareIt) {
  if (!test::PostgresCluster::programs()) {
    GTEST_SKIP() << "PostgreSQL is not installed (no initdb under /usr/lib/postgresql/*/bin): "
                    "the server over PostgreSQL is not tested here";
  }
  test::TempDir folder;
  test::ServerProcess overSqlite({"--database", folder.file("scores.sqlite")});
  const std::vector<std::string> expected = visit(overSqlite);
  EXPECT_EQ(expected.at(6).substr(0, 20), "200 application/json");
  EXPECT_EQ(expected.at(9).substr(0, 3), "404");

  test::PostgresCluster cluster;
  // A password where trust lets it pass: shown masked.
  const std::string url = cluster.newDatabase("scores");
  const std::string withPassword = "postgresql://varlok:hunter2@" + url.substr(url.find('@') + 1);
  test::ServerProcess overPostgres({"--database", withPassword});
  EXPECT_TRUE(overPostgres.firstLine().ends_with(" serves the API alone, games in postgresql://varlok:***@" +
                                                 url.substr(url.find('@') + 1)))
      << overPostgres.firstLine();
  EXPECT_EQ(visit(overPostgres), expected);

  // A second server on the same database sees the first one's games, and
  // their numbers never meet.
  test::ServerProcess second({"--database", url});
  const auto top = second.client().Get("/api/top?n=100");
  EXPECT_EQ(Json::parse(top->body).size(), 4u);
  const std::string random777 = test::textOf(VARLOK_SOURCE_DIR "/tests/replay/random-777.keys");
  const auto added = second.client().Post(
      "/api/games", Json{{"name", "Fay"}, {"score", 18930}, {"keys", random777}}.dump(), "application/json");
  EXPECT_EQ(added->body, R"({"id":5})");
  EXPECT_EQ(Json::parse(overPostgres.client().Get("/api/top?n=1")->body).at(0).at("name"), "Cy");
  EXPECT_EQ(overPostgres.client().Get("/api/games/5/keys")->status, 200);
  EXPECT_EQ(overPostgres.stop(), 0);
  EXPECT_EQ(second.stop(), 0);
}

}  // namespace
}  // namespace varlok
