// The user's folders by the XDG base directory rules, and the Pictures and
// Videos folders a desktop names in user-dirs.dirs.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/files/user_folders.hpp"

namespace varlok {
namespace {

// Checks how folders are chosen from strings handed in, so the tests set no environment variable
// and write no file. userFolder takes an absolute XDG value first, then the fallback below an
// absolute home, and adds varlok to either; with neither it gives an empty path. namedUserFolder
// works on the text of user-dirs.dirs instead, adds nothing to the folder named there, and answers
// nullopt when no line gives a usable one.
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

TEST(UserFolders, ThePicturesAndVideosFoldersTheDesktopNames) {
  struct Case {
    const char* name;
    std::string dirsFile;
    std::optional<std::string> pictures;
  };
  const std::string written =  // as xdg-user-dirs-update writes it
      "# This file is written by xdg-user-dirs-update\n"
      "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
      "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n"
      "XDG_VIDEOS_DIR=\"$HOME/Videos\"\n";
  // A usable value is quoted and starts with / or $HOME. The carriage return of a CRLF line stays
  // out of the path, a backslash gives way to the character after it, and "$HOME/" loses its
  // slash.
  const std::vector<Case> cases{
      {"as written", written, "/home/p/Bilder"},
      {"no file", "", std::nullopt},
      {"not named", "XDG_VIDEOS_DIR=\"$HOME/Videos\"\n", std::nullopt},
      {"an absolute path, CRLF", "XDG_PICTURES_DIR=\"/srv/shots\"\r\n", "/srv/shots"},
      {"the home folder itself: the desktop keeps none", "XDG_PICTURES_DIR=\"$HOME/\"\n", "/home/p"},
      {"the last line wins", written + "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n", "/home/p/Fotos"},
      {"escaped characters", "XDG_PICTURES_DIR=\"$HOME/My \\\"Shots\\\"\"\n", "/home/p/My \"Shots\""},
      {"commented out", "# XDG_PICTURES_DIR=\"$HOME/Old\"\n", std::nullopt},
      {"unquoted", "XDG_PICTURES_DIR=$HOME/Pictures\n", std::nullopt},
      {"relative", "XDG_PICTURES_DIR=\"Pictures\"\n", std::nullopt},
      {"another variable", "XDG_PICTURES_DIR=\"$XDG_DATA_HOME/x\"\n", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto named = namedUserFolder(c.dirsFile, "PICTURES", "/home/p");
    // Compared as text, which keeps nullopt apart from an empty path.
    EXPECT_EQ(named ? std::optional<std::string>(named->string()) : std::nullopt, c.pictures) << c.name;
  }
  // The name picks the line: the same text gives Bilder for PICTURES.
  EXPECT_EQ(namedUserFolder(written, "VIDEOS", "/home/p"), std::filesystem::path("/home/p/Videos"));
}

}  // namespace
}  // namespace varlok
