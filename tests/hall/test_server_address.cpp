// What a player gives to send games: the server's address, taken apart into
// what the request needs and what a notice shows, and the name; anything
// else is refused before the run starts, saying why.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hall/server_address.hpp"

namespace varlok {
namespace {

TEST(ServerAddress, TakenApart) {
  struct Case {
    std::string text;
    std::string origin, path, host;
  };
  const std::vector<Case> cases = {
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080", "", "127.0.0.1:8080"},
      {"https://scores.example.org/", "https://scores.example.org", "", "scores.example.org"},
      {"https://example.org/varlok//", "https://example.org", "/varlok", "example.org"},
      {"http://[::1]:9000/a/b", "http://[::1]:9000", "/a/b", "[::1]:9000"},
  };
  for (const Case& c : cases) {
    const ServerAddress address = serverAddress(c.text);
    EXPECT_EQ(address.origin, c.origin) << c.text;
    EXPECT_EQ(address.path, c.path) << c.text;
    EXPECT_EQ(address.host, c.host) << c.text;
  }
}

TEST(ServerAddress, AnythingElseIsRefusedSayingWhy) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"ftp://example.org", "\"ftp://example.org\" is no http:// or https:// address"},
      {"file:///etc/passwd", "\"file:///etc/passwd\" is no http:// or https:// address"},
      {"example.org", "\"example.org\" is no http:// or https:// address"},
      {"HTTP://example.org", "\"HTTP://example.org\" is no http:// or https:// address"},
      {"https://", "\"https://\" names no host"},
      {"https:///path", "\"https:///path\" names no host"},
      {"https://ann:secret@example.org",
       "\"https://ann:secret@example.org\" carries a user or a password: give the "
       "address alone"},
      {"https://example.org/?a=1", "\"https://example.org/?a=1\" has a query or a fragment: give the address alone"},
      {"https://example.org/#top", "\"https://example.org/#top\" has a query or a fragment: give the address alone"},
      {"https://example.org/a b", "\"https://example.org/a b\" has a character its path cannot hold"},
      {"https://example.org/$(reboot)\n", "\"https://example.org/$(reboot)?\" has a character its path cannot hold"},
      {"https://exa_mple.org", "\"https://exa_mple.org\" names no host"},
      {"http://example.org:0", "\"http://example.org:0\" has no port from 1 to 65535"},
      {"http://example.org:65536", "\"http://example.org:65536\" has no port from 1 to 65535"},
      {"http://example.org:", "\"http://example.org:\" has no port from 1 to 65535"},
      {"http://example.org:80x", "\"http://example.org:80x\" has no port from 1 to 65535"},
      {"http://" + std::string(3000, 'a'), "\"http://" + std::string(53, 'a') + "...\" is too long for an address"},
  };
  for (const auto& [text, why] : cases) {
    try {
      serverAddress(text);
      ADD_FAILURE() << text << " was taken";
    } catch (const SendingError& error) {
      EXPECT_EQ(error.what(), why);
    }
  }
}

TEST(PlayerName, OneTo24PlainCharacters) {
  for (const std::string& name : std::vector<std::string>{"A", "Ann <b>&amp;</b>", std::string(24, '~'), " ~!"}) {
    EXPECT_NO_THROW(checkPlayerName(name)) << name;
  }
  const std::string why = " is no name of 1 to 24 plain ASCII characters (letters, digits, spaces, punctuation)";
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"", "\"\""},
      {std::string(25, 'a'), "\"" + std::string(25, 'a') + "\""},
      {"Ann\tB", "\"Ann?B\""},
      {"Ann\n", "\"Ann?\""},
      {"Zo\xC3\xAB", "\"Zo??\""},
      {std::string("A\0B", 3), "\"A?B\""},
  };
  for (const auto& [name, shown] : refused) {
    try {
      checkPlayerName(name);
      ADD_FAILURE() << shown << " was taken";
    } catch (const SendingError& error) {
      EXPECT_EQ(error.what(), shown + why);
    }
  }
}

}  // namespace
}  // namespace varlok
