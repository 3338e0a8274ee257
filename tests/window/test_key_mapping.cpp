// The player's keys as the machine's keyboard poll returns them, from SDL's
// scan codes and modifier bits, without a display.
#include <SDL_keycode.h>
#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/sdl/key_mapping.hpp"

namespace varlok {
namespace {

// An extended key as two characters, a zero and then the code: `ext(82)` is 0, 82. The braces
// build the string from single characters; made from a C string, it would end at the leading zero
// and be empty.
std::string ext(int code) { return std::string{'\0', static_cast<char>(code)}; }

// One key press and what it must type by itself. An empty `key` means the press types nothing,
// either because the character arrives later as text or because the machine has no such key.
struct PressCase {
  const char* name;
  int scancode;
  int modifiers;
  std::string key;
};

// Presses under the default bindings, which is why Left gives 82, the code of Ins, and not the
// arrow's own 75. Keypad 4 without Num Lock gives the same 82, since it then counts as Left.
TEST(KeyMapping, PressesTypeTheMachinesKeys) {
  // F1 to F10 run from 59 to 68, and Shift adds 25: Shift+F1 is 59 + 25 = 84, Shift+F10 is 68 + 25
  // = 93.
  const std::vector<PressCase> cases{
      {"Enter", SDL_SCANCODE_RETURN, 0, "\r"},
      {"keypad Enter", SDL_SCANCODE_KP_ENTER, KMOD_NUM, "\r"},
      {"Esc", SDL_SCANCODE_ESCAPE, 0, "\x1b"},
      {"Backspace", SDL_SCANCODE_BACKSPACE, 0, "\b"},
      {"Tab", SDL_SCANCODE_TAB, 0, "\t"},
      {"Shift+Tab", SDL_SCANCODE_TAB, KMOD_LSHIFT, ext(15)},
      {"Ins", SDL_SCANCODE_INSERT, 0, ext(82)},
      {"Del", SDL_SCANCODE_DELETE, 0, ext(83)},
      {"grey Del ignores Num Lock", SDL_SCANCODE_DELETE, KMOD_NUM, ext(83)},
      {"Home", SDL_SCANCODE_HOME, 0, ext(71)},
      {"End", SDL_SCANCODE_END, 0, ext(79)},
      {"PgUp", SDL_SCANCODE_PAGEUP, 0, ext(73)},
      {"PgDn", SDL_SCANCODE_PAGEDOWN, 0, ext(81)},
      {"Up", SDL_SCANCODE_UP, 0, ext(72)},
      {"Down", SDL_SCANCODE_DOWN, 0, ext(80)},
      // Left and Right move the cannon, as Ins and Del.
      {"Left", SDL_SCANCODE_LEFT, 0, ext(82)},
      {"Right with Caps Lock", SDL_SCANCODE_RIGHT, KMOD_CAPS, ext(83)},
      {"F1", SDL_SCANCODE_F1, 0, ext(59)},
      {"F10", SDL_SCANCODE_F10, 0, ext(68)},
      {"Shift+F1", SDL_SCANCODE_F1, KMOD_RSHIFT, ext(84)},
      {"Shift+F10", SDL_SCANCODE_F10, KMOD_LSHIFT, ext(93)},
      // The keypad follows Num Lock, and Shift turns it the other way.
      {"keypad Del, Num Lock on", SDL_SCANCODE_KP_PERIOD, KMOD_NUM, "."},
      {"keypad Del, Num Lock off", SDL_SCANCODE_KP_PERIOD, 0, ext(83)},
      {"keypad Ins, Num Lock on", SDL_SCANCODE_KP_0, KMOD_NUM, "0"},
      {"keypad Ins, Num Lock off", SDL_SCANCODE_KP_0, 0, ext(82)},
      {"keypad Ins, Shift and Num Lock", SDL_SCANCODE_KP_0, KMOD_NUM | KMOD_LSHIFT, ext(82)},
      {"keypad Ins, Shift without Num Lock", SDL_SCANCODE_KP_0, KMOD_LSHIFT, "0"},
      {"keypad 1 off", SDL_SCANCODE_KP_1, 0, ext(79)},
      {"keypad 2 off", SDL_SCANCODE_KP_2, 0, ext(80)},
      {"keypad 3 off", SDL_SCANCODE_KP_3, 0, ext(81)},
      {"keypad 4 off", SDL_SCANCODE_KP_4, 0, ext(82)},
      {"keypad 5 off", SDL_SCANCODE_KP_5, 0, ""},
      {"keypad 5 on", SDL_SCANCODE_KP_5, KMOD_NUM, "5"},
      {"keypad 6 off", SDL_SCANCODE_KP_6, 0, ext(83)},
      {"keypad 7 off", SDL_SCANCODE_KP_7, 0, ext(71)},
      {"keypad 8 off", SDL_SCANCODE_KP_8, 0, ext(72)},
      {"keypad 9 off", SDL_SCANCODE_KP_9, 0, ext(73)},
      {"keypad 9 on", SDL_SCANCODE_KP_9, KMOD_NUM, "9"},
      // Printable keys type through the text input, never twice.
      {"letter", SDL_SCANCODE_A, 0, ""},
      {"Space", SDL_SCANCODE_SPACE, 0, ""},
      {"keypad plus", SDL_SCANCODE_KP_PLUS, KMOD_NUM, ""},
      // Ctrl and Alt combinations, and keys the machine's keyboard lacks.
      {"Ctrl+Del", SDL_SCANCODE_DELETE, KMOD_LCTRL, ""},
      {"Ctrl+Left", SDL_SCANCODE_LEFT, KMOD_LCTRL, ""},
      {"Ctrl+Alt+Up", SDL_SCANCODE_UP, KMOD_LCTRL | KMOD_LALT, ""},
      {"Alt+Up", SDL_SCANCODE_UP, KMOD_LALT, ""},
      {"Ctrl+Enter", SDL_SCANCODE_RETURN, KMOD_RCTRL, ""},
      {"AltGr+F1", SDL_SCANCODE_F1, KMOD_RALT, ""},
      {"Ctrl+keypad 0", SDL_SCANCODE_KP_0, KMOD_LCTRL | KMOD_NUM, ""},
      {"Print Screen", SDL_SCANCODE_PRINTSCREEN, 0, ""},
      {"Pause", SDL_SCANCODE_PAUSE, 0, ""},
      {"Windows key", SDL_SCANCODE_LGUI, 0, ""},
      {"Shift alone", SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, ""},
  };
  for (const PressCase& c : cases) {
    // A translator remembers things between calls, such as a text to drop, so each row gets a
    // fresh one and the order of the rows does not matter.
    KeyTranslator keys;
    // The last argument tells whether the press is a repeat of a key held down; here each is a
    // first press.
    const KeyPress press = keys.press(c.scancode, c.modifiers, false);
    EXPECT_EQ(press.key, c.key) << c.name;
    // No row may set off a command of the window. Ctrl+Alt+Up is the close one: with Ctrl alone,
    // Up turns the sound louder.
    EXPECT_EQ(press.command, HostCommand::none) << c.name;
  }
}

// With nothing bound to left and right, the arrows fall back to their own codes, 75 and 77 in
// place of 82 and 83. The keypad's 4 and 6 without Num Lock must follow them.
TEST(KeyMapping, TheMachinesOwnArrowCodesWhenTheSettingsAskForThem) {
  Bindings unbound = defaultBindings();
  // An empty list is what unbinds an action; the entry itself stays in the bindings.
  unbound["left"].clear();
  unbound["right"].clear();
  KeyTranslator keys(unbound);
  EXPECT_EQ(keys.press(SDL_SCANCODE_LEFT, 0, false).key, ext(75));
  EXPECT_EQ(keys.press(SDL_SCANCODE_RIGHT, 0, false).key, ext(77));
  EXPECT_EQ(keys.press(SDL_SCANCODE_KP_4, 0, false).key, ext(75));
  EXPECT_EQ(keys.press(SDL_SCANCODE_KP_6, 0, false).key, ext(77));
  // Up gives 72 here as under the default bindings: clearing left and right changes no other key.
  EXPECT_EQ(keys.press(SDL_SCANCODE_UP, 0, false).key, ext(72));
}

TEST(KeyMapping, BoundKeysTypeTheGamesKeys) {
  // Each assignment below replaces the whole list of an action. "right" becomes D and Home alone,
  // so the Right key is free again and types its own 77.
  Bindings bindings = defaultBindings();
  bindings["left"] = {"Left", "A", "KP7"};
  bindings["right"] = {"D", "Home"};
  bindings["fire"] = {"Up", "Enter", "W"};
  bindings["pause"] = {"Esc", "Space"};
  KeyTranslator keys(bindings);
  struct Case {
    const char* name;
    int scancode;
    int modifiers;
    const char* text;  // the text the press sends, if any
    std::vector<std::string> typed;
  };
  // Left types 82, right 83, fire a space and pause "P". A binding by letter follows the text, not
  // the place of the key: scan code Q with the text "a" counts as A and moves left.
  const std::vector<Case> cases{
      {"a grey key", SDL_SCANCODE_LEFT, 0, nullptr, {ext(82)}},
      {"a grey key bound to the other side", SDL_SCANCODE_HOME, 0, nullptr, {ext(83)}},
      {"no longer bound", SDL_SCANCODE_RIGHT, 0, nullptr, {ext(77)}},
      {"a key with a character of its own", SDL_SCANCODE_UP, 0, nullptr, {" "}},
      {"Enter", SDL_SCANCODE_RETURN, 0, nullptr, {" "}},
      {"the keypad's Enter is another key", SDL_SCANCODE_KP_ENTER, 0, nullptr, {"\r"}},
      {"Esc", SDL_SCANCODE_ESCAPE, 0, nullptr, {"P"}},
      {"a letter, by what the layout types", SDL_SCANCODE_Q, 0, "a", {ext(82)}},
      {"in either case", SDL_SCANCODE_Q, KMOD_LSHIFT, "A", {ext(82)}},
      {"another letter", SDL_SCANCODE_D, 0, "d", {ext(83)}},
      {"an unbound letter", SDL_SCANCODE_S, 0, "s", {"s"}},
      {"Space", SDL_SCANCODE_SPACE, 0, " ", {"P"}},
      {"a keypad key named itself, Num Lock on", SDL_SCANCODE_KP_7, KMOD_NUM, "7", {ext(82)}},
      {"and off", SDL_SCANCODE_KP_7, 0, nullptr, {ext(82)}},
      {"the keypad without Num Lock is the grey keys", SDL_SCANCODE_KP_8, 0, nullptr, {" "}},
      {"with Num Lock its characters", SDL_SCANCODE_KP_8, KMOD_NUM, "8", {"8"}},
      {"Ctrl with a bound key is no key", SDL_SCANCODE_LEFT, KMOD_LCTRL, nullptr, {}},
  };
  for (const Case& c : cases) {
    // Collects what the press and its text type together, in that order, so a key that came
    // through both ways would show up twice. Keypad 7 with Num Lock sends the text "7" too, yet
    // just one 82 may result.
    std::vector<std::string> typed;
    if (std::string key = keys.press(c.scancode, c.modifiers, false).key; !key.empty()) typed.push_back(key);
    if (c.text != nullptr) {
      for (std::string& key : keys.text(c.text)) typed.push_back(key);
    }
    // The rows share one translator. This call keeps what a press left behind, such as a text
    // still to be dropped, from reaching the next row.
    keys.other();
    EXPECT_EQ(typed, c.typed) << c.name;
  }
}

// Names match in either case and come back in one spelling: "PGUP" as "PgUp", "a" as "A". F10 can
// be bound but F11 cannot, being the window's own key for full screen.
TEST(KeyMapping, TheNamesOfKeysABindingTakes) {
  struct Case {
    const char* name;
    const char* canonical;  // null: no key has that name
  };
  const std::vector<Case> cases{
      {"Left", "Left"}, {"left", "Left"},      {"PGUP", "PgUp"}, {"kp0", "KP0"},   {"KP.", "KP."},
      {"f10", "F10"},   {"space", "Space"},    {"a", "A"},       {"Z", "Z"},       {"0", "0"},
      {";", ";"},       {",", nullptr},        {"", nullptr},    {"F11", nullptr}, {"Comma", nullptr},
      {"AB", nullptr},  {"\xc3\xa9", nullptr},
  };
  for (const Case& c : cases) {
    const auto name = hostKeyName(c.name);
    // Both sides turn "no such key" into the same word, so one comparison covers accepted and
    // refused names, and a null pointer never reaches the string comparison.
    EXPECT_EQ(name.value_or("(none)"), c.canonical ? c.canonical : "(none)") << c.name;
  }
}

// Each combination must give its command and type nothing into the game: Alt+Enter, for one, must
// not also send "\r".
TEST(KeyMapping, TheWindowKeepsItsOwnKeys) {
  struct Case {
    int scancode;
    int modifiers;
    HostCommand command;
    bool repeats;  // held down, the command comes again
  };
  const std::vector<Case> cases{
      {SDL_SCANCODE_RETURN, KMOD_LALT, HostCommand::toggleFullScreen, false},
      {SDL_SCANCODE_KP_ENTER, KMOD_RALT, HostCommand::toggleFullScreen, false},
      {SDL_SCANCODE_F11, 0, HostCommand::toggleFullScreen, false},
      {SDL_SCANCODE_F12, 0, HostCommand::screenshot, false},
      {SDL_SCANCODE_F12, KMOD_LSHIFT, HostCommand::saveVideo, false},
      {SDL_SCANCODE_F12, KMOD_RSHIFT, HostCommand::saveVideo, false},
      {SDL_SCANCODE_UP, KMOD_LCTRL, HostCommand::louder, true},
      {SDL_SCANCODE_DOWN, KMOD_RCTRL, HostCommand::softer, true},
      {SDL_SCANCODE_M, KMOD_LCTRL, HostCommand::toggleMute, false},
      {SDL_SCANCODE_H, KMOD_LCTRL, HostCommand::hall, false},
      {SDL_SCANCODE_L, KMOD_RCTRL, HostCommand::watchLast, false},
  };
  for (const Case& c : cases) {
    KeyTranslator keys;
    const KeyPress press = keys.press(c.scancode, c.modifiers, false);
    EXPECT_EQ(press.command, c.command) << c.scancode;
    EXPECT_EQ(press.key, "") << c.scancode;
    // The same press again, now as a repeat. Just the volume steps come again while held; a
    // repeated toggle would switch full screen or mute back and forth for as long as the key is
    // down.
    EXPECT_EQ(keys.press(c.scancode, c.modifiers, true).command, c.repeats ? c.command : HostCommand::none)
        << c.scancode;
    // Ctrl+M's own text types nothing either.
    if ((c.modifiers & KMOD_CTRL) != 0) {
      // KMOD_CTRL holds the bits of both Ctrl keys, so rows with either one come here. The text is
      // "m" whatever the key was, because the Ctrl of the last press is what makes it drop.
      EXPECT_TRUE(keys.text("m").empty()) << c.scancode;
    }
  }
}

// Unlike most window commands, the machine's keys do come again while held, both as extended codes
// and as keypad characters.
TEST(KeyMapping, HeldKeysRepeat) {
  KeyTranslator keys;
  EXPECT_EQ(keys.press(SDL_SCANCODE_HOME, 0, true).key, ext(71));
  EXPECT_EQ(keys.press(SDL_SCANCODE_KP_PERIOD, KMOD_NUM, true).key, ".");
}

// Each text follows a press, as the modifiers of the last press decide whether the text counts.
TEST(KeyMapping, TextTypesPrintableAscii) {
  KeyTranslator keys;
  keys.press(SDL_SCANCODE_A, KMOD_LSHIFT, false);
  EXPECT_EQ(keys.text("A"), (std::vector<std::string>{"A"}));
  keys.press(SDL_SCANCODE_SPACE, 0, false);
  EXPECT_EQ(keys.text(" "), (std::vector<std::string>{" "}));
  // A layout's own characters beyond ASCII type nothing; the rest of the
  // text still does.
  keys.press(SDL_SCANCODE_SEMICOLON, 0, false);
  EXPECT_EQ(keys.text("\xc3\xa9"), (std::vector<std::string>{}));
  // Six bytes make three keys: the middle three are one character beyond ASCII and are skipped
  // whole, while "x", "y" and "~" each become a key. No new press is needed for a second text.
  EXPECT_EQ(keys.text("x\xe2\x82\xacy~"), (std::vector<std::string>{"x", "y", "~"}));
  // AltGr belongs to the layout: it makes characters, not commands.
  keys.press(SDL_SCANCODE_Q, KMOD_RALT, false);
  EXPECT_EQ(keys.text("@"), (std::vector<std::string>{"@"}));
  keys.press(SDL_SCANCODE_Q, KMOD_LCTRL | KMOD_RALT, false);
  // Some systems report AltGr as left Ctrl with right Alt. The Ctrl bit alone must therefore not
  // drop the text, or such layouts could not type "@".
  EXPECT_EQ(keys.text("@"), (std::vector<std::string>{"@"}));
}

// Left Alt and Ctrl drop the text that follows, where right Alt lets it through. The last press
// shows that the drop ends with the next plain press.
TEST(KeyMapping, CtrlAndAltTextTypesNothing) {
  KeyTranslator keys;
  keys.press(SDL_SCANCODE_X, KMOD_LALT, false);
  EXPECT_TRUE(keys.text("x").empty());
  keys.press(SDL_SCANCODE_X, KMOD_LCTRL, false);
  EXPECT_TRUE(keys.text("x").empty());
  keys.press(SDL_SCANCODE_X, 0, false);
  EXPECT_EQ(keys.text("x"), (std::vector<std::string>{"x"}));
}

TEST(KeyMapping, AKeypadCharacterIsTypedOnce) {
  KeyTranslator keys;
  // The press types "." whatever the layout's text for it says, and the text
  // that comes with it is dropped.
  EXPECT_EQ(keys.press(SDL_SCANCODE_KP_PERIOD, KMOD_NUM, false).key, ".");
  // On a layout with a decimal comma the key's text is ",". Let through, it would add a second key
  // to the "." already typed.
  EXPECT_TRUE(keys.text(",").empty());
  // Only that one text: the next key's text types.
  keys.press(SDL_SCANCODE_KP_0, KMOD_NUM, false);
  keys.other();  // the key goes up
  // Keypad 0 was to have its text dropped, but the key went up before one came. Without that
  // reset, "a" would be swallowed in its place.
  EXPECT_EQ(keys.text("a"), (std::vector<std::string>{"a"}));
  // A keypad key without text of its own (Num Lock off) drops nothing.
  keys.press(SDL_SCANCODE_KP_0, 0, false);
  // Without Num Lock the press gives an extended key and no text is due, so "b" belongs to another
  // key and must be typed.
  EXPECT_EQ(keys.text("b"), (std::vector<std::string>{"b"}));
}

}  // namespace
}  // namespace varlok
