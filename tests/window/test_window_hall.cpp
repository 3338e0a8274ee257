// The hall of fame in a real window under Xvfb: a game played there is kept
// with a key script that replays it; a game watched from a key script shows
// what a headless replay shows, and nothing of the player's is written, the
// high score and the hall included; a game sent to a server that cannot be
// reached costs one line and is kept all the same.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "window_run.hpp"

namespace varlok {
namespace {

using namespace std::chrono_literals;
using test::readText;

// The trace's line of the first game over.
std::string gameOverIn(const std::string& trace) {
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("{\"t\":\"gameOver\"")) return line;
  }
  return {};
}

// The key scripts of the games in a hall of fame file, in the order kept.
std::vector<std::string> keptKeys(const std::string& file) {
  std::vector<std::string> keys;
  sqlite3* db = nullptr;
  sqlite3_stmt* row = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "SELECT keys FROM games ORDER BY id", -1, &row, nullptr) == SQLITE_OK) {
    while (sqlite3_step(row) == SQLITE_ROW)
      keys.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(row, 0)));
  }
  sqlite3_finalize(row);
  sqlite3_close(db);
  return keys;
}

TEST_F(WindowRun, AGamePlayedIsKeptWithAKeyScriptThatReplaysIt) {
  test::Child game({varlok, "--trace", "/dev/stdout"}, inWindowEnvironment(), dir.path().string(),
                   dir.file("window.err"), dir.file("w.trace"));
  const unsigned long window = test::findWindow(x.display());
  ASSERT_NE(window, 0u) << readText(dir.file("window.err"));
  ASSERT_TRUE(playBegins(window));
  // Left alone, the cannon is bombed five times in well under two minutes.
  const std::string hall = dir.file("data/varlok/hall-of-fame.sqlite");
  ASSERT_TRUE(test::waitUntil(150s, [&] { return !keptKeys(hall).empty(); }));
  ASSERT_TRUE(exitTyped(game));
  EXPECT_EQ(readText(dir.file("window.err")), "");
  const std::vector<std::string> kept = keptKeys(hall);
  ASSERT_EQ(kept.size(), 1U);
  std::ofstream(dir.file("kept.keys")) << kept[0];

  // The game began with no high-score file, so its script has no hiscore
  // line: the replay begins with none too, not with the file the game wrote.
  ASSERT_EQ(headless({"--keys", "kept.keys", "--hiscore", "fresh.hiscore", "--trace", "h.trace"}), 0)
      << readText(dir.file("headless.err"));
  const std::string gameOver = gameOverIn(readText(dir.file("w.trace")));
  ASSERT_FALSE(gameOver.empty());
  EXPECT_EQ(gameOverIn(readText(dir.file("h.trace"))), gameOver);
}

// A local port held for as long as it lives, where nothing listens: a
// connection there is refused.
class DeafPort {
 public:
  DeafPort() : socket_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(socket_, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
      port_ = ntohs(address.sin_port);
    }
  }
  ~DeafPort() { close(socket_); }
  DeafPort(const DeafPort&) = delete;
  DeafPort& operator=(const DeafPort&) = delete;
  int port() const { return port_; }

 private:
  int socket_;
  int port_ = 0;
};

TEST_F(WindowRun, AGameSentWhereNobodyAnswersIsKeptAllTheSame) {
  const DeafPort deaf;
  ASSERT_NE(deaf.port(), 0);
  const std::string host = "127.0.0.1:" + std::to_string(deaf.port());
  test::Child game({varlok, "--submit", "http://" + host, "--name", "Ann", "--trace", "/dev/stdout"},
                   inWindowEnvironment(), dir.path().string(), dir.file("window.err"), dir.file("w.trace"));
  const unsigned long window = test::findWindow(x.display());
  ASSERT_NE(window, 0u) << readText(dir.file("window.err"));
  ASSERT_TRUE(playBegins(window));
  const std::string hall = dir.file("data/varlok/hall-of-fame.sqlite");
  ASSERT_TRUE(test::waitUntil(150s, [&] { return !readText(dir.file("window.err")).empty(); }));
  ASSERT_TRUE(exitTyped(game));
  EXPECT_EQ(readText(dir.file("window.err")), "varlok: could not reach " + host + ": no connection\n");
  EXPECT_EQ(keptKeys(hall).size(), 1U);
}

TEST_F(WindowRun, AGameWatchedShowsItsReplayAndWritesNothingOfThePlayers) {
  const std::string script = VARLOK_SOURCE_DIR "/tests/replay/short-game.keys";
  const std::string start = VARLOK_SOURCE_DIR "/tests/replay/start-1.hiscore";
  std::filesystem::copy_file(start, dir.file("HISCORE"));
  std::filesystem::copy_file(start, dir.file("h.hiscore"));
  test::Child watching({varlok, "--watch", script, "--dump-screen", "w.png"}, inWindowEnvironment(),
                       dir.path().string(), dir.file("window.err"));
  // Fast forward, x16.
  const unsigned long window = test::findWindow(x.display());
  ASSERT_NE(window, 0u) << readText(dir.file("window.err"));
  test::xdotool(x.display(), "windowfocus --sync " + std::to_string(window));
  test::xdotool(x.display(), "key f f");
  ASSERT_EQ(watching.wait(120s), 0) << readText(dir.file("window.err"));
  ASSERT_EQ(headless({"--keys", script, "--hiscore", "h.hiscore", "--dump-screen", "h.png"}), 0)
      << readText(dir.file("headless.err"));
  // The headless run wrote its game over's record; the one watched did not.
  EXPECT_NE(test::readBytes(dir.file("h.hiscore")), test::readBytes(start));
  EXPECT_EQ(test::readBytes(dir.file("HISCORE")), test::readBytes(start));
  EXPECT_EQ(test::readBytes(dir.file("w.png")), test::readBytes(dir.file("h.png")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("data"))) << "a game watched was kept";
}

}  // namespace
}  // namespace varlok
