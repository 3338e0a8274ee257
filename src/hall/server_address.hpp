#pragma once
// What the player gives to send games to a score server, checked before the
// run starts: the server's address and the name the games go under. The
// address is only ever an address: never a path, never a command.
#include <stdexcept>
#include <string>
#include <string_view>

namespace varlok {

// A bad address or name; what() is one line saying what is wrong.
struct SendingError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// "http://HOST[:PORT][/PATH]" or "https://…", in parts.
struct ServerAddress {
  std::string origin;  // the scheme, the host and the port as given
  std::string path;    // what comes before /api/games, "" or "/PATH" without a last slash
  std::string host;    // as the player reads it in a notice: the host and the port
};

// Throws SendingError for anything but http:// or https:// with a host (a
// name, an IPv4 address or a bracketed IPv6 one), an optional port from 1 to
// 65535 and an optional path of plain characters; a user, a password, a
// query or a fragment are refused, so nothing secret is ever shown.
ServerAddress serverAddress(std::string_view text);

// Throws SendingError unless the name is 1 to 24 characters of ASCII 32-126,
// as the server takes it.
void checkPlayerName(std::string_view name);

}  // namespace varlok
