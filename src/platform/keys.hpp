#pragma once
// The keys of the machine's keyboard: what the keyboard poll returns for each,
// and the name a key script gives it. Every input — key scripts, the window's
// keyboard, pads, the browser page — types keys from this one table.
//
// A key is one character, or two for a key without a character: a character 0
// and the key's scan code.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace varlok {

struct MachineKey {
  std::string_view name;  // in key scripts
  std::string_view code;  // what pollKey returns
};

namespace key {

using namespace std::string_view_literals;

inline constexpr MachineKey space{"Space", " "sv};
inline constexpr MachineKey enter{"Enter", "\r"sv};
inline constexpr MachineKey esc{"Esc", "\x1b"sv};
inline constexpr MachineKey tab{"Tab", "\t"sv};
inline constexpr MachineKey backspace{"Backspace", "\b"sv};
inline constexpr MachineKey ins{"Ins", "\0R"sv};
inline constexpr MachineKey del{"Del", "\0S"sv};
inline constexpr MachineKey up{"Up", "\0H"sv};
inline constexpr MachineKey down{"Down", "\0P"sv};
inline constexpr MachineKey left{"Left", "\0K"sv};
inline constexpr MachineKey right{"Right", "\0M"sv};
inline constexpr MachineKey home{"Home", "\0G"sv};
inline constexpr MachineKey end{"End", "\0O"sv};
inline constexpr MachineKey pageUp{"PgUp", "\0I"sv};
inline constexpr MachineKey pageDown{"PgDn", "\0Q"sv};
// F1-F10 are scan codes 59-68.
inline constexpr std::array<MachineKey, 10> function{{
    {"F1", "\0;"sv},
    {"F2", "\0<"sv},
    {"F3", "\0="sv},
    {"F4", "\0>"sv},
    {"F5", "\0?"sv},
    {"F6", "\0@"sv},
    {"F7", "\0A"sv},
    {"F8", "\0B"sv},
    {"F9", "\0C"sv},
    {"F10", "\0D"sv},
}};
static_assert(function[0].code[1] == 59 && function[9].code[1] == 68);

// Keys the table names only by their scan code (Ext:N in a script): Shift
// with F1-F10 gives 84-93, Shift with Tab 15.
inline constexpr int shiftedF1ScanCode = 84;
inline constexpr int backTabScanCode = 15;

}  // namespace key

// Every key with a name of its own; printable characters are named by
// themselves and other scan codes as Ext:N.
inline constexpr std::array<MachineKey, 25> namedKeys{{
    key::space,       key::enter,       key::esc,         key::tab,         key::backspace,
    key::ins,         key::del,         key::up,          key::down,        key::left,
    key::right,       key::home,        key::end,         key::pageUp,      key::pageDown,
    key::function[0], key::function[1], key::function[2], key::function[3], key::function[4],
    key::function[5], key::function[6], key::function[7], key::function[8], key::function[9],
}};

// A key without a character: character 0 and the scan code (1-255).
std::string extendedKey(std::uint8_t scanCode);

// The key a name stands for, or nothing for an unknown name.
std::optional<std::string> keyFromName(std::string_view name);

// The name a script writes for a key; empty for a string that is no key of the
// machine's keyboard (a control character without a name, a byte above 126, an
// empty or longer string).
std::string nameOfKey(std::string_view key);

}  // namespace varlok
