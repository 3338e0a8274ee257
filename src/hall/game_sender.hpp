#pragma once
// Sending a kept game to a score server, for the player who asked for it:
// POST ADDRESS/api/games with the player's name, the score, the key script
// of the whole run and the bytes it started from, over http:// or https://
// (a proxy in front of the server speaks the latter). The server replays it
// and answers with the game's number there or its reason. Called on the
// keeper's thread, never the game's: an answer may take seconds.
#include <string>

#include "hall/kept_game.hpp"
#include "hall/server_address.hpp"

namespace varlok {

// Whether this build can send games: it needs cpp-httplib.
bool sendsGames();

class GameSender {
 public:
  // `name`: checked by checkPlayerName.
  GameSender(ServerAddress address, std::string name) : address_(std::move(address)), name_(std::move(name)) {}

  // Sends the game; what became of it, one line for standard error and the
  // window: "sent to the hall of fame at HOST: #ID", "not sent to HOST:
  // REASON" (the server's) or "could not reach HOST: WHY".
  std::string send(const KeptGame& game) const;

 private:
  ServerAddress address_;
  std::string name_;
};

}  // namespace varlok
