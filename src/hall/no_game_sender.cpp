#include "hall/game_sender.hpp"

namespace varlok {

// A build without cpp-httplib sends nothing: the program refuses --submit
// before a sender is made.
bool sendsGames() { return false; }

std::string GameSender::send(const KeptGame&) const { return "not sent: this build cannot send games"; }

}  // namespace varlok
