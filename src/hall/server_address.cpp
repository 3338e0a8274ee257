/*
 * Takes a typed address apart and checks a player's name, throwing a SendingError that quotes the
 * refused text. serverAddress works from left to right on views into the caller's text: the
 * scheme, then everything up to the first slash, then the path. Strings are copied out only once
 * each part has passed its character test.
 */
#include "hall/server_address.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace varlok {
namespace {

constexpr std::size_t longestName = 24;
// An address longer than this is no address a player typed.
constexpr std::size_t longestAddress = 2048;

// Text from outside, short and printable, for a message.
std::string shown(std::string_view text) {
  // Cut to 60 characters, with a '?' for anything unprintable, so that the message stays one line
  // and sends no control codes to a terminal.
  std::string line;
  for (const char c : text.substr(0, 60)) line.push_back(c >= ' ' && c <= '~' ? c : '?');
  if (text.size() > 60) line += "...";
  return "\"" + line + "\"";
}

// Whether every character holds; the browser build's library has no ranges
// algorithms yet.
template <typename Holds>
bool every(std::string_view text, Holds holds) {
  return std::all_of(text.begin(), text.end(), holds);
}

bool isLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool isHostName(std::string_view host) {
  return !host.empty() && every(host, [](char c) { return isLetterOrDigit(c) || c == '.' || c == '-'; });
}

bool isIpv6(std::string_view host) {
  // The size test refuses "[]". isxdigit needs the cast, as a negative char is undefined for it.
  return host.size() > 2 && host.front() == '[' && host.back() == ']' &&
         every(host.substr(1, host.size() - 2),
               [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.'; });
}

// The characters of a path that need no escaping and mean nothing else.
bool isPathCharacter(char c) {
  return isLetterOrDigit(c) || std::string_view("/-._~%!$&'()*+,;=:@").find(c) != std::string_view::npos;
}

}  // namespace

ServerAddress serverAddress(std::string_view text) {
  const auto refuse = [&](const std::string& why) { return SendingError(shown(text) + " " + why); };
  if (text.size() > longestAddress) throw refuse("is too long for an address");
  std::string_view scheme;
  for (const std::string_view known : {"http://", "https://"}) {
    if (text.starts_with(known)) scheme = known;
  }
  if (scheme.empty()) throw refuse("is no http:// or https:// address");
  std::string_view rest = text.substr(scheme.size());
  const std::size_t slash = rest.find('/');
  // Without a slash, find gives npos and substr takes all the rest.
  const std::string_view authority = rest.substr(0, slash);
  const std::string_view path = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
  if (authority.find('@') != std::string_view::npos)
    throw refuse("carries a user or a password: give the address alone");
  if (path.find_first_of("?#") != std::string_view::npos)
    throw refuse("has a query or a fragment: give the address alone");
  if (!every(path, isPathCharacter)) throw refuse("has a character its path cannot hold");

  // HOST, HOST:PORT, [IPV6] or [IPV6]:PORT.
  const std::size_t bracket = authority.rfind(']');
  const std::size_t colon = authority.rfind(':');
  // A colon inside the brackets belongs to the IPv6 address: in "[::1]" the last colon comes
  // before the bracket, so there is no port; in "[::1]:80" it comes after.
  const bool hasPort = colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket);
  const std::string_view host = authority.substr(0, hasPort ? colon : authority.size());
  if (!isHostName(host) && !isIpv6(host)) throw refuse("names no host");
  if (hasPort) {
    const std::string_view port = authority.substr(colon + 1);
    int number = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
    // from_chars stops at the first character that is no digit, so the end is compared too: "80x"
    // is refused. 70000 fails on the range, a number too big for an int on the error.
    if (port.empty() || error != std::errc{} || end != port.data() + port.size() || number < 1 || number > 65535) {
      throw refuse("has no port from 1 to 65535");
    }
  }
  std::string prefix(path);
  while (prefix.ends_with('/')) prefix.pop_back();
  return {.origin = std::string(scheme) + std::string(authority), .path = prefix, .host = std::string(authority)};
}

void checkPlayerName(std::string_view name) {
  const bool plain = every(name, [](char c) { return c >= ' ' && c <= '~'; });
  if (name.empty() || name.size() > longestName || !plain) {
    throw SendingError(shown(name) + " is no name of 1 to 24 plain ASCII characters (letters, digits, spaces, " +
                       "punctuation)");
  }
}

}  // namespace varlok
