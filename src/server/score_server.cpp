/*
 * Serves the API and the page through httplib. A request under /api/ first passes the rate limit
 * and the content type check, then reaches its route. A claim is parsed, replayed by the pool
 * while its request thread waits, and stored only if the replay shows it; the lists and key
 * scripts come from the store, the page from memory. Handlers run on several threads at once. bind
 * must come before serve, which blocks until another thread calls stop.
 */
#include "server/score_server.hpp"

#include <arpa/inet.h>
#include <httplib.h>
#include <time.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

#include "server/claim.hpp"
#include "server/rate_limit.hpp"
#include "server/replay_pool.hpp"

namespace varlok {
namespace {

// The members in the order written.
using Json = nlohmann::ordered_json;

// Threads that answer requests, each holding one connection at a time; a
// claim's holds one while its replay waits, so the replays' workers and
// their line are kept well below it.
constexpr std::size_t requestThreads = 64;
// Half the processor's threads, from 1 to 8; hardware_concurrency may give 0 when it can't tell,
// which becomes 1. With the line twice as long, claims hold at most 8 + 16 = 24 of the 64 request
// threads.
std::size_t replayWorkers() { return std::clamp<std::size_t>(std::thread::hardware_concurrency() / 2, 1, 8); }

constexpr int largestTop = 100;

void answer(httplib::Response& res, int status, const std::string& reason) {
  res.status = status;
  res.set_content(reason + "\n", "text/plain; charset=utf-8");
}

// JSON as text that stays text wherever it lands: the characters of markup
// are escaped inside strings (the only place they can be).
std::string jsonText(const Json& json) {
  std::string text;
  for (const char c : json.dump()) {
    switch (c) {
      case '<':
        // A JSON reader turns the escape back into the same character, so a name such as "a<b"
        // arrives unchanged.
        text += "\\u003c";
        break;
      case '>':
        text += "\\u003e";
        break;
      case '&':
        text += "\\u0026";
        break;
      default:
        text += c;
    }
  }
  return text;
}

void answerJson(httplib::Response& res, int status, const Json& json) {
  res.status = status;
  res.set_header("Cache-Control", "no-store");
  res.set_content(jsonText(json), "application/json");
}

std::string utcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  // gmtime would share one buffer between the request threads.
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// A whole number of at most `digits` digits, from digits alone.
std::optional<std::int64_t> wholeNumber(const std::string& text, std::size_t digits) {
  // The limit on digits also keeps the sum below from overflowing: callers allow at most 18, and
  // eighteen nines are still under INT64_MAX. Leading zeros count as digits, so "010" is 10 in two
  // of the three allowed for n.
  if (text.empty() || text.size() > digits) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

bool isAddress(const std::string& text) {
  unsigned char bytes[16];
  return inet_pton(AF_INET, text.c_str(), bytes) == 1 || inet_pton(AF_INET6, text.c_str(), bytes) == 1;
}

// The key script as verified: its seconds, its starting high score and the
// keys up to the claimed game's game over, the rest playing no part in it.
std::string verifiedKeys(const KeyScript& script, std::int64_t polls) {
  KeyScript kept{script.seconds, {}, script.hiscore};
  for (const KeyEvent& event : script.keys) {
    // Stopping at the first later key counts on the events being in order of poll. With polls at
    // 500, keys at 480 and 500 are kept and one at 510 ends the loop.
    if (event.poll > polls) break;
    kept.keys.push_back(event);
  }
  std::ostringstream text;
  writeKeyScript(text, kept);
  return text.str();
}

const char* reasonOf(int status) {
  switch (status) {
    case 400:
      return "a malformed request";
    case 404:
      return "no such page";
    case 405:
      return "not a method of this address";
    case 413:
      return "a request larger than 1 MiB";
    case 414:
      return "an address too long";
    case 429:
      return "too many requests";
    case 503:
      return "too busy: try again shortly";
    default:
      return status < 500 ? "a bad request" : "the server failed";
  }
}

}  // namespace

// The server behind ScoreServer: the constructor sets up the routes and starts the replay workers,
// but nothing listens until bind.
class ScoreServer::Routes {
 public:
  Routes(Store& store, PageFiles page, ServerSettings settings)
      : store_(store),
        page_(std::move(page)),
        settings_(std::move(settings)),
        rateLimit_(settings_.rateLimit),
        replays_(replayWorkers(), 2 * replayWorkers()) {
    // httplib owns the queue it is handed and deletes it.
    http_.new_task_queue = [] { return new httplib::ThreadPool(requestThreads); };
    http_.set_payload_max_length(largestRequest);
    http_.set_keep_alive_max_count(100);
    // An answer goes in more than one write; Nagle's wait for the client's
    // delayed acknowledgement would hold each for some 40 ms.
    http_.set_tcp_nodelay(true);
    http_.set_default_headers({{"X-Content-Type-Options", "nosniff"}});

    // Before a body is read.
    http_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      // Page files are not counted, so loading a page uses up none of a client's requests.
      if (!req.path.starts_with("/api/")) return httplib::Server::HandlerResponse::Unhandled;
      if (!rateLimit_.admit(addressOf(req), RateLimit::Clock::now())) {
        // The seconds until one more request is due, rounded up so that it is never 0: 60 a minute
        // gives 1, 40 gives 99 / 40 = 2. The limit must be at least 1, as main's option requires.
        const int wait = (60 + rateLimit_.perMinute() - 1) / rateLimit_.perMinute();
        res.set_header("Retry-After", std::to_string(wait));
        answer(res, 429,
               "too many requests: at most " + std::to_string(rateLimit_.perMinute()) + " a minute from one address");
        return httplib::Server::HandlerResponse::Handled;
      }
      // A form's body would be read as one; and a page of another site can
      // send a form, but JSON only with the server's leave.
      if (req.method == "POST" && !req.get_header_value("Content-Type").starts_with("application/json")) {
        answer(res, 415, "a claim is sent as application/json");
        return httplib::Server::HandlerResponse::Handled;
      }
      return httplib::Server::HandlerResponse::Unhandled;
    });
    http_.Post("/api/games", [this](const httplib::Request& req, httplib::Response& res) { addGame(req, res); });
    http_.Get("/api/top", [this](const httplib::Request& req, httplib::Response& res) { top(req, res); });
    http_.Get(R"(/api/games/(\d+)/keys)",
              [this](const httplib::Request& req, httplib::Response& res) { keys(req, res); });
    // httplib tries routes in the order they were added, so this one, which matches any path, must
    // come last.
    http_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { pageFile(req, res); });

    // httplib's own refusals (a body too large, an unknown address) come
    // without a reason.
    http_.set_error_handler([](const httplib::Request&, httplib::Response& res) {
      // httplib calls this for every status from 400 up, those the handlers set included; the test
      // keeps their own reasons from being replaced.
      if (res.body.empty()) answer(res, res.status, reasonOf(res.status));
    });
    // The details go to the server's log, while the client gets only a general reason.
    http_.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr fault) {
      try {
        std::rethrow_exception(fault);
      } catch (const StoreError& error) {
        std::cerr << "varlok-server: the store failed: " << error.what() << '\n';
        answer(res, 500, "the score store failed");
      } catch (const std::exception& error) {
        std::cerr << "varlok-server: " << error.what() << '\n';
        answer(res, 500, "the server failed");
      } catch (...) {
        answer(res, 500, "the server failed");
      }
    });
  }

  int bind() {
    // bind_to_any_port returns the port the system chose, or -1, which the other branch gives on
    // failure too.
    const int port = settings_.port == 0
                         ? http_.bind_to_any_port(settings_.address)
                         : (http_.bind_to_port(settings_.address, settings_.port) ? settings_.port : -1);
    if (port < 0) {
      throw std::runtime_error("cannot listen on " + settings_.address + " port " + std::to_string(settings_.port) +
                               ": " + std::strerror(errno));
    }
    return port;
  }
  void serve() { http_.listen_after_bind(); }
  void stop() { http_.stop(); }

 private:
  // The client's address, as the rate limit counts it.
  std::string addressOf(const httplib::Request& req) const {
    // The header counts only on a connection from the proxy itself. Anyone else could write a new
    // address into it for each request and so escape the limit.
    if (settings_.trustedProxy.empty() || req.remote_addr != settings_.trustedProxy) return req.remote_addr;
    // The proxy adds the address it saw last; those before it are the
    // client's to make up.
    const std::size_t count = req.get_header_value_count("X-Forwarded-For");
    if (count == 0) return req.remote_addr;
    // The header may be repeated, so the last one is read, and then the last address in it.
    const std::string forwarded = req.get_header_value("X-Forwarded-For", count - 1);
    // Without a comma rfind gives npos, and npos + 1 is 0, so the whole text is taken.
    std::string last = forwarded.substr(forwarded.rfind(',') + 1);
    // Text of blanks alone becomes empty here, fails isAddress and falls back to the connection's
    // own address.
    last.erase(0, last.find_first_not_of(' '));
    last.erase(last.find_last_not_of(' ') + 1);
    return isAddress(last) ? last : req.remote_addr;
  }

  void addGame(const httplib::Request& req, httplib::Response& res) {
    Claim claim;
    try {
      claim = readClaim(req.body);
    } catch (const BadClaim& bad) {
      return answer(res, 400, bad.what());
    }
    // The claim is captured by reference, which holds because this method waits for the verdict
    // before `claim` goes out of scope. If the line is full, the replay never runs.
    auto verdict = replays_.submit(
        [this, &claim] { return verifyClaim(claim.script, claim.script.hiscore, claim.score, settings_.limits); });
    if (!verdict) {
      res.set_header("Retry-After", "10");
      return answer(res, 503, "too many replays waiting: try again shortly");
    }
    // Blocks this request thread until a worker is done. An exception from the replay is thrown
    // again here and answered by the exception handler.
    const Verdict shown = verdict->get();
    if (!shown.shown) return answer(res, 422, shown.reason);
    const std::int64_t id = store_.add({.name = claim.name,
                                        .score = claim.score,
                                        .date = utcNow(),
                                        .game = shown.game,
                                        .lengthMs = std::llround(shown.seconds * 1000),
                                        .keys = verifiedKeys(claim.script, shown.polls)});
    res.set_header("Location", "/api/games/" + std::to_string(id) + "/keys");
    answerJson(res, 201, {{"id", id}});
  }

  void top(const httplib::Request& req, httplib::Response& res) {
    int count = 10;
    if (req.has_param("n")) {
      const auto n = wholeNumber(req.get_param_value("n"), 3);
      // Three digits still allow 101 to 999 and 0, so the range is tested as well.
      if (!n || *n < 1 || *n > largestTop) return answer(res, 400, "n must be a whole number from 1 to 100");
      count = static_cast<int>(*n);
    }
    Json games = Json::array();
    for (const GameEntry& game : store_.top(count)) {
      // nlohmann reads a list of pairs that each begin with a string as an object, not as an array
      // of arrays.
      games.push_back({{"id", game.id},
                       {"name", game.name},
                       {"score", game.score},
                       {"date", game.date},
                       {"game", game.game},
                       {"length", static_cast<double>(game.lengthMs) / 1000}});
    }
    answerJson(res, 200, games);
  }

  void keys(const httplib::Request& req, httplib::Response& res) {
    const auto id = wholeNumber(req.matches[1], 18);
    // The route takes any run of digits; one longer than 18 is treated as a game that doesn't
    // exist.
    const auto text = id ? store_.keys(*id) : std::nullopt;
    // Cut to 20 digits so that a very long number is not sent back whole.
    if (!text) return answer(res, 404, "no game " + std::string(req.matches[1]).substr(0, 20));
    // A cache may keep the script but must ask again before using it, as a game can be removed.
    res.set_header("Cache-Control", "no-cache");
    res.set_content(*text, "text/plain; charset=utf-8");
  }

  void pageFile(const httplib::Request& req, httplib::Response& res) {
    if (page_.empty() && req.path == "/") return answer(res, 404, "no page here: this server answers its API alone");
    const PageFile* file = page_.find(req.path);
    if (file == nullptr) return answer(res, 404, "no such page");
    // Makes a browser ask again, so a page rebuilt and served after a restart is picked up.
    res.set_header("Cache-Control", "no-cache");
    res.set_content(file->content, file->type);
  }

  // Not owned: the store must outlive the server.
  Store& store_;
  PageFiles page_;
  // Declared before rateLimit_, which is initialized from it.
  ServerSettings settings_;
  RateLimit rateLimit_;
  // Members are destroyed in reverse order, so the pool finishes its waiting replays while
  // settings_, whose limits they read, still exists.
  ReplayPool replays_;
  httplib::Server http_;
};

ScoreServer::ScoreServer(Store& store, PageFiles page, ServerSettings settings)
    : routes_(std::make_unique<Routes>(store, std::move(page), std::move(settings))) {}
ScoreServer::~ScoreServer() = default;
int ScoreServer::bind() { return routes_->bind(); }
void ScoreServer::serve() { routes_->serve(); }
void ScoreServer::stop() { routes_->stop(); }

}  // namespace varlok
