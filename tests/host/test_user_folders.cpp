// The user's folders by the XDG base directory rules.
#include <gtest/gtest.h>

#include <vector>

#include "host/files/user_folders.hpp"

namespace varlok {
namespace {

TEST(UserFolders, TheVariableOrElseTheHomeFolder) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* folder;
  };
  const std::vector<Case> cases{
      {"/data", "/home/p", "/data/varlok"},
      {nullptr, "/home/p", "/home/p/.local/share/varlok"},
      {"", "/home/p", "/home/p/.local/share/varlok"},               // empty: unset
      {"relative/data", "/home/p", "/home/p/.local/share/varlok"},  // relative: unset, as the rules say
      {nullptr, nullptr, ""},
      {nullptr, "relative", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(userFolder(c.xdg, c.home, ".local/share").string(), c.folder)
        << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
  }
}

}  // namespace
}  // namespace varlok
