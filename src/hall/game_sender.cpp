#include "hall/game_sender.hpp"

#include <httplib.h>

#include <nlohmann/json.hpp>

namespace varlok {
namespace {

// A connection is made at once or not at all; the answer waits for the
// server's replay, behind others on a busy server.
constexpr time_t connectSeconds = 10;
constexpr time_t answerSeconds = 60;
// A server's reason is one short line; more is not shown.
constexpr std::size_t longestReason = 160;

// The first line of what the server said, printable and short: it comes
// from outside and goes onto a terminal and the window.
std::string reasonIn(const std::string& body) {
  std::string line;
  for (const char c : body.substr(0, body.find('\n'))) line.push_back(c >= ' ' && c <= '~' ? c : '?');
  if (line.size() > longestReason) line = line.substr(0, longestReason) + "...";
  return line;
}

std::string whyNot(httplib::Error error) {
  switch (error) {
    case httplib::Error::Connection:
      return "no connection";
    case httplib::Error::ConnectionTimeout:
      return "no connection in " + std::to_string(connectSeconds) + " seconds";
    case httplib::Error::Read:
      return "no answer";
    case httplib::Error::Write:
      return "the game could not be sent";
    case httplib::Error::SSLConnection:
      return "no secure connection";
    case httplib::Error::SSLLoadingCerts:
      return "the system's certificates cannot be loaded";
    case httplib::Error::SSLServerVerification:
      return "its certificate is not to be trusted";
    default:
      return "the request failed (" + httplib::to_string(error) + ")";
  }
}

}  // namespace

bool sendsGames() { return true; }

std::string GameSender::send(const KeptGame& game) const {
  nlohmann::json claim = {{"name", name_}, {"score", game.score}, {"keys", game.keys}};
  if (!game.hiscore.empty()) claim["hiscore"] = toBase64(game.hiscore);

  httplib::Client client(address_.origin);
  client.set_connection_timeout(connectSeconds);
  client.set_read_timeout(answerSeconds);
  client.set_write_timeout(answerSeconds);
  const httplib::Result answer =
      client.Post(address_.path + "/api/games", claim.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                  "application/json");
  if (!answer) return "could not reach " + address_.host + ": " + whyNot(answer.error());
  if (answer->status == 201) {
    const nlohmann::json body = nlohmann::json::parse(answer->body, nullptr, false);
    if (body.is_object() && body.contains("id") && body["id"].is_number_integer()) {
      return "sent to the hall of fame at " + address_.host + ": #" + std::to_string(body["id"].get<std::int64_t>());
    }
    return "sent to the hall of fame at " + address_.host;
  }
  // A reason is the server's own plain line; a proxy's page of markup is not one.
  const std::string reason =
      answer->get_header_value("Content-Type").starts_with("text/plain") ? reasonIn(answer->body) : "";
  return "not sent to " + address_.host + ": " +
         (reason.empty() ? "it answered " + std::to_string(answer->status) : reason);
}

}  // namespace varlok
