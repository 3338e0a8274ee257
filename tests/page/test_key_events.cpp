// The page's key map: the window's, read from DOM key events.
#include <gtest/gtest.h>

#include <string>

#include "host/web/key_events.hpp"
#include "platform/keys.hpp"

namespace varlok {
namespace {

// One row of the table: an event, the text it must type and the command it must give the page.
// Rows for ordinary keys leave `command` at none; an empty `typed` with none means the press does
// nothing for the machine or the page.
struct Case {
  const char* what;
  DomKey event;
  std::string typed;
  PageCommand command = PageCommand::none;
};

// Carries no state, since the row comes through GetParam(). The parameterised tests run under the
// prefix Page, as Page/DomKeys, so the plain tests named DomKeys below form a separate suite and
// can go without this fixture.
class DomKeys : public testing::TestWithParam<Case> {};

// Both halves of the answer are compared for every row, so a row with a command also proves that
// nothing is typed: Alt+Enter must toggle the full screen without sending "\r".
TEST_P(DomKeys, TypeTheWindowsKeys) {
  const Case& c = GetParam();
  const PageKeyPress press = translateDomKey(c.event);
  EXPECT_EQ(press.key, c.typed) << c.what;
  EXPECT_EQ(press.command, c.command) << c.what;
}

const std::string ins(key::ins.code), del(key::del.code);

// Letters follow `key`, the layout's character: KeyZ with "y" types "y". The keypad point follows
// `code` instead, so a layout's comma still gives ".". Shift undoes Num Lock: Numpad4 with both
// set moves left. The two UTF-8 bytes of one letter beyond ASCII type nothing, rather than two
// keys.
INSTANTIATE_TEST_SUITE_P(
    Page, DomKeys,
    testing::Values(
        Case{"Ins", {.code = "Insert", .key = "Insert"}, ins}, Case{"Del", {.code = "Delete", .key = "Delete"}, del},
        Case{"left arrow moves the cannon", {.code = "ArrowLeft", .key = "ArrowLeft"}, ins},
        Case{"right arrow moves the cannon", {.code = "ArrowRight", .key = "ArrowRight"}, del},
        Case{"up arrow is the machine's", {.code = "ArrowUp", .key = "ArrowUp"}, std::string(key::up.code)},
        Case{"keypad 0 with Num Lock", {.code = "Numpad0", .key = "0", .numLock = true}, "0"},
        Case{"keypad 0 without Num Lock", {.code = "Numpad0", .key = "Insert"}, ins},
        Case{"keypad point without Num Lock", {.code = "NumpadDecimal", .key = "Delete"}, del},
        Case{"keypad point with Num Lock on a layout with a comma",
             {.code = "NumpadDecimal", .key = ",", .numLock = true},
             "."},
        Case{"Shift turns the keypad", {.code = "Numpad4", .key = "ArrowLeft", .numLock = true, .shift = true}, ins},
        Case{"keypad 5 without Num Lock", {.code = "Numpad5", .key = "Clear"}, ""},
        Case{"S", {.code = "KeyS", .key = "s"}, "s"}, Case{"R", {.code = "KeyR", .key = "R", .shift = true}, "R"},
        Case{"Space", {.code = "Space", .key = " "}, " "}, Case{"P", {.code = "KeyP", .key = "p"}, "p"},
        Case{"Enter", {.code = "Enter", .key = "Enter"}, "\r"},
        Case{"keypad Enter", {.code = "NumpadEnter", .key = "Enter"}, "\r"},
        Case{"the layout's character", {.code = "KeyZ", .key = "y"}, "y"},
        Case{"beyond ASCII", {.code = "Semicolon", .key = "\xc3\xb6"}, ""},
        Case{"a modifier alone", {.code = "ShiftLeft", .key = "Shift", .shift = true}, ""},
        Case{"Shift+F1", {.code = "F1", .key = "F1", .shift = true}, extendedKey(key::shiftedF1ScanCode)},
        Case{"F10", {.code = "F10", .key = "F10"}, std::string(key::function[9].code)},
        Case{"Shift+Tab", {.code = "Tab", .key = "Tab", .shift = true}, extendedKey(key::backTabScanCode)},
        Case{"Ctrl+R is the browser's", {.code = "KeyR", .key = "r", .ctrl = true}, ""},
        Case{"F11", {.code = "F11", .key = "F11"}, "", PageCommand::toggleFullScreen},
        Case{"held F11 does not flicker", {.code = "F11", .key = "F11", .repeat = true}, ""},
        Case{"Alt+Enter", {.code = "Enter", .key = "Enter", .alt = true}, "", PageCommand::toggleFullScreen},
        Case{"Ctrl+M", {.code = "KeyM", .key = "m", .ctrl = true}, "", PageCommand::toggleMute}));

TEST(DomKeys, ArrowsGiveTheirOwnCodesWhenTheyDoNotMoveTheCannon) {
  // The second argument, left out elsewhere, decides whether the arrows stand for Ins and Del.
  // With false, the keypad's arrows change along with the arrow keys.
  EXPECT_EQ(translateDomKey({.code = "ArrowLeft", .key = "ArrowLeft"}, false).key, key::left.code);
  EXPECT_EQ(translateDomKey({.code = "Numpad6", .key = "ArrowRight"}, false).key, key::right.code);
}

// The browser keeps its own keys (reload, focus, developer tools, zoom)
// while the game still gets the machine's keys among them; only the page's
// own keys and those whose default would disturb play are kept from it.
TEST(DomKeys, OnlyThePagesKeysAndThoseThatDisturbPlayAreKeptFromTheBrowser) {
  // `typed` says just whether some key reaches the machine; which key it is belongs to the table
  // above.
  struct Prevented {
    const char* what;
    DomKey event;
    bool prevented;
    bool typed;
  };
  // These events are filled by position: code, key, numLock, shift, ctrl, alt. Ctrl+plus therefore
  // sets shift and ctrl. A member added among these six would shift the flags without a compile
  // error.
  const Prevented cases[] = {
      {"Space", {"Space", " "}, true, true},
      {"an arrow", {"ArrowLeft", "ArrowLeft"}, true, true},
      {"Backspace", {"Backspace", "Backspace"}, true, true},
      {"F11", {"F11", "F11"}, true, false},
      {"Alt+Enter", {"Enter", "Enter", false, false, false, true}, true, false},
      {"Ctrl+M", {"KeyM", "m", false, false, true}, true, false},
      {"F5 reloads, and is the machine's F5 too", {"F5", "F5"}, false, true},
      {"Tab moves the focus, and is the machine's Tab too", {"Tab", "Tab"}, false, true},
      {"F12", {"F12", "F12"}, false, false},
      {"Ctrl+R", {"KeyR", "r", false, false, true}, false, false},
      {"Ctrl+plus", {"Equal", "+", false, true, true}, false, false},
      {"a letter", {"KeyA", "a"}, false, true},
  };
  for (const Prevented& c : cases) {
    const PageKeyPress press = translateDomKey(c.event);
    EXPECT_EQ(press.preventsDefault, c.prevented) << c.what;
    // Typing and preventing are independent: F5 is typed but left to the browser, F11 is kept from
    // the browser but types nothing, and F12 does neither.
    EXPECT_EQ(!press.key.empty(), c.typed) << c.what;
  }
}

}  // namespace
}  // namespace varlok
