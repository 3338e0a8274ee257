#pragma once
// The score server's HTTP side, on one port: the page's files, and the API
//   POST /api/games          a claim, replayed; 201 {"id": N} when it holds
//   GET  /api/top?n=N        the N best games, best first, as JSON (N 1-100, 10)
//   GET  /api/games/ID/keys  a game's key script, as verified
// (docs/server.md). A bad request is answered 4xx and a fault 5xx, each with
// one line of text saying why; nothing is stored but a whole verified game.
#include <cstddef>
#include <memory>
#include <string>

#include "server/page_files.hpp"
#include "server/store.hpp"
#include "server/verify.hpp"

namespace varlok {

struct ServerSettings {
  std::string address = "127.0.0.1";
  int port = 8080;  // 0: one the system picks
  // Requests to the API a minute from one client.
  int rateLimit = 60;
  // Requests from this address come through a proxy, whose X-Forwarded-For
  // names the client; no one else's is read.
  std::string trustedProxy;
  ReplayLimits limits;
};

// A request body at most this long; a key script of a long game is a few
// hundred kilobytes.
inline constexpr std::size_t largestRequest = 1024 * 1024;

class ScoreServer {
 public:
  ScoreServer(Store& store, PageFiles page, ServerSettings settings);
  ~ScoreServer();
  ScoreServer(const ScoreServer&) = delete;
  ScoreServer& operator=(const ScoreServer&) = delete;

  // Takes the port; returns its number. Throws std::runtime_error when it
  // cannot.
  int bind();
  // Answers requests until stop(), from any thread, lets those under way end.
  void serve();
  void stop();

 private:
  class Routes;
  std::unique_ptr<Routes> routes_;
};

}  // namespace varlok
