// The window's games sent to a real server on SQLite: every game the hall
// keeps is sent from the keeper's thread, stored and listed under the
// player's name; a false score comes back with the server's reason; a
// server nobody answers for costs one line and the local hall keeps the
// game all the same; and bad addresses and names stop the program before
// anything starts.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "free_port.hpp"
#include "hall/game_keeper.hpp"
#include "hall/game_sender.hpp"
#include "hall/hall_store.hpp"
#include "hall/player_hall.hpp"
#include "server_process.hpp"
#include "support/temp_dir.hpp"

namespace varlok {
namespace {

const std::atomic<bool> neverStopped{false};
const std::string corpus = VARLOK_SOURCE_DIR "/tests/replay/";

// The corpus's four games with restarts, played as a window plays them,
// each handed to `stepped` after each step.
template <typename Stepped>
void playRestarts(const test::TempDir& dir, Stepped stepped) {
  std::filesystem::copy_file(corpus + "start-1-byte.hiscore", dir.file("HISCORE"));
  Run run({.keys = corpus + "restarts.keys", .hiscore = dir.file("HISCORE"), .keepsItsStart = true, .maxPolls = 4000});
  NullHost nothingShown;
  run.begin(nothingShown);
  while (run.advance(neverStopped)) stepped(run);
  run.finish();
}

std::vector<KeptGame> restartsKept(const test::TempDir& dir) {
  GameKeeper keeper("test");
  std::vector<KeptGame> kept;
  playRestarts(dir, [&](Run& run) {
    if (auto game = keeper.stepped(run, std::chrono::system_clock::now())) kept.push_back(*game);
  });
  return kept;
}

// What a hall that sends to `address` under `name` says on standard error
// while the four games are played and kept.
std::string playedIntoHall(const test::TempDir& dir, const std::string& address, const std::string& name) {
  testing::internal::CaptureStderr();
  {
    PlayerHall hall(dir.file("hall.sqlite"), "test", dir.path(), GameSender(serverAddress(address), name));
    playRestarts(dir, [&](Run& run) { hall.stepped(run); });
  }
  return testing::internal::GetCapturedStderr();
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

TEST(Submit, EveryGameTheHallKeepsIsStoredAndListedUnderTheName) {
  const test::TempDir dir;
  test::ServerProcess server({"--database", dir.file("scores.sqlite")});
  const std::string host = "127.0.0.1:" + std::to_string(server.port());
  const std::string told = playedIntoHall(dir, "http://" + host + "/", "Ann <i>");

  EXPECT_EQ(linesOf(told), (std::vector<std::string>{"varlok: sent to the hall of fame at " + host + ": #1",
                                                     "varlok: sent to the hall of fame at " + host + ": #2",
                                                     "varlok: sent to the hall of fame at " + host + ": #3",
                                                     "varlok: sent to the hall of fame at " + host + ": #4"}));
  auto client = server.client();
  const auto top = client.Get("/api/top");
  ASSERT_TRUE(top);
  std::vector<std::pair<std::string, std::int64_t>> listed;
  for (const auto& game : nlohmann::json::parse(top->body)) listed.emplace_back(game.at("name"), game.at("score"));
  EXPECT_EQ(listed, (std::vector<std::pair<std::string, std::int64_t>>{
                        {"Ann <i>", 24650}, {"Ann <i>", 8390}, {"Ann <i>", 7050}, {"Ann <i>", 4370}}));
}

TEST(Submit, AFalseScoreComesBackWithTheServersReason) {
  const test::TempDir dir;
  test::ServerProcess server({"--database", dir.file("scores.sqlite")});
  const std::string host = "127.0.0.1:" + std::to_string(server.port());
  KeptGame game = restartsKept(dir).at(1);
  game.score += 10;

  // What the server says to the same claim made by hand.
  nlohmann::json claim = {{"name", "Bo"}, {"score", game.score}, {"keys", game.keys}};
  claim["hiscore"] = toBase64(game.hiscore);
  auto client = server.client();
  const auto refused = client.Post("/api/games", claim.dump(), "application/json");
  ASSERT_TRUE(refused);
  ASSERT_EQ(refused->status, 422);
  ASSERT_TRUE(refused->body.ends_with("\n"));
  const std::string reason = refused->body.substr(0, refused->body.size() - 1);

  EXPECT_EQ(GameSender(serverAddress("http://" + host), "Bo").send(game), "not sent to " + host + ": " + reason);
  EXPECT_EQ(client.Get("/api/top")->body, "[]");
}

TEST(Submit, AServerNobodyAnswersForCostsOneLineAndTheHallKeepsTheGames) {
  const test::TempDir dir;
  const std::string host = "127.0.0.1:" + std::to_string(test::freePort());
  const std::string told = playedIntoHall(dir, "http://" + host, "Cy");

  EXPECT_EQ(linesOf(told), std::vector<std::string>(4, "varlok: could not reach " + host + ": no connection"));
  HallStore store(dir.file("hall.sqlite"), [](const std::string& line) { ADD_FAILURE() << line; });
  std::vector<std::int64_t> scores;
  for (const KeptGame& game : store.best(10)) scores.push_back(game.score);
  EXPECT_EQ(scores, (std::vector<std::int64_t>{24650, 8390, 7050, 4370}));
}

// A server of HTTPS on a local port whose certificate nobody signed.
class UntrustedServer {
 public:
  explicit UntrustedServer(const test::TempDir& dir) {
    const std::string made = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " +
                             dir.file("key.pem") + " -out " + dir.file("cert.pem") + " 2>/dev/null";
    if (std::system(made.c_str()) != 0) throw std::runtime_error("openssl made no certificate");
    server_.emplace(dir.file("cert.pem").c_str(), dir.file("key.pem").c_str());
    server_->Post("/api/games", [](const httplib::Request&, httplib::Response& res) {
      res.status = 201;
      res.set_content("{\"id\": 1}", "application/json");
    });
    port_ = server_->bind_to_any_port("127.0.0.1");
    // Listening once bound: a connection waits for the thread.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
  }
  ~UntrustedServer() {
    server_->stop();
    thread_.join();
  }
  UntrustedServer(const UntrustedServer&) = delete;
  UntrustedServer& operator=(const UntrustedServer&) = delete;
  int port() const { return port_; }

 private:
  std::optional<httplib::SSLServer> server_;
  int port_ = 0;
  std::thread thread_;
};

TEST(Submit, HttpsIsSpokenAndAnUntrustedCertificateRefused) {
  const test::TempDir dir;
  const UntrustedServer server(dir);
  const std::string host = "127.0.0.1:" + std::to_string(server.port());
  KeptGame game;
  game.keys = "seconds 1\n";
  EXPECT_EQ(GameSender(serverAddress("https://" + host), "Di").send(game),
            "could not reach " + host + ": its certificate is not to be trusted");
}

// The program with these arguments and settings, which must stop before it
// opens a window: its exit status and standard error.
std::pair<int, std::string> refusedAtStart(const std::vector<std::string>& arguments, const std::string& settings) {
  const test::TempDir dir;
  std::filesystem::create_directories(dir.path() / "config/varlok");
  test::writeBytes(dir.path() / "config/varlok/varlok.conf", {settings.begin(), settings.end()});
  std::vector<std::string> all{VARLOK_BINARY};
  all.insert(all.end(), arguments.begin(), arguments.end());
  const std::string config = (dir.path() / "config").string();
  const std::string data = (dir.path() / "data").string();
  const std::string errors = dir.file("stderr");
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    // No display: a program that got as far as a window fails to open it.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    const int errorFile = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(errorFile, STDERR_FILENO);
    std::vector<char*> argv;
    for (const std::string& argument : all) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, test::textOf(errors)};
}

TEST(Submit, BadAddressesAndNamesAreRefusedBeforeTheRunStarts) {
  struct Case {
    std::vector<std::string> arguments;
    std::string settings;
    std::string error;  // after "varlok: " (and the settings file's name, for its faults), one line
  };
  const std::string file = "config/varlok/varlok.conf";
  const std::vector<Case> cases = {
      {{"--submit", "ftp://example.org", "--name", "Ann"},
       "",
       "--submit: \"ftp://example.org\" is no http:// or https:// address"},
      {{"--submit", "https://ann:pw@example.org", "--name", "Ann"},
       "",
       "--submit: \"https://ann:pw@example.org\" carries a user or a password: give the address alone"},
      {{"--submit", "https://example.org"},
       "",
       "--submit: games are sent under a name: give --name NAME or name = NAME"},
      {{"--submit", "https://example.org", "--name", std::string(25, 'x')},
       "",
       "--name: \"" + std::string(25, 'x') +
           "\" is no name of 1 to 24 plain ASCII characters (letters, digits, "
           "spaces, punctuation)"},
      {{"--name", "Ann\x1b[2J"},
       "",
       "--name: \"Ann?[2J\" is no name of 1 to 24 plain ASCII characters (letters, digits, spaces, punctuation)"},
      {{"--submit", "https://example.org", "--headless"},
       "",
       "--submit sends the games played in a window, not with --headless"},
      {{"--submit", "https://example.org", "--watch", "a.keys"},
       "",
       "--watch plays its key script in a window, without --submit"},
      {{"--submit"}, "", "--submit needs a value"},
      {{},
       "submit = gopher://example.org\nname = Ann\n",
       ": submit: \"gopher://example.org\" is no http:// or https:// address"},
      {{}, "submit = https://example.org\n", ": submit: games are sent under a name: give --name NAME or name = NAME"},
      {{},
       "submit = https://example.org\nname = " + std::string(30, 'n') + "\n",
       ": name: \"" + std::string(30, 'n') +
           "\" is no name of 1 to 24 plain ASCII characters (letters, digits, "
           "spaces, punctuation)"},
  };
  for (const Case& c : cases) {
    // A build without a window reads no settings file.
    if (!VARLOK_WINDOW_BUILT && !c.settings.empty()) continue;
    const auto [status, errors] = refusedAtStart(c.arguments, c.settings);
    EXPECT_EQ(status, 2) << c.error;
    if (c.settings.empty()) {
      EXPECT_EQ(errors, "varlok: " + c.error + "\n");
    } else {
      // The settings file by its whole name, in the test's folder.
      EXPECT_TRUE(errors.starts_with("varlok: /")) << errors;
      EXPECT_TRUE(errors.ends_with(file + c.error + "\n")) << errors;
      EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    }
  }
}

}  // namespace
}  // namespace varlok
