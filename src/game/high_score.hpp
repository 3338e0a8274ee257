#pragma once
// The high-score file "HISCORE": one 20-byte record at offset 0, the score as
// a 4-byte legacy binary float (LBF) and 16 blanks, written through a 128-byte
// block. The file is opened once, on the title screen, and stays open.
#include <array>
#include <cstdint>
#include <span>

#include "platform/machine.hpp"
#include "state/game_state.hpp"

namespace varlok {

// The file's name, in the current folder unless a run places it elsewhere.
inline constexpr const char* hiscoreName = "HISCORE";
inline constexpr int hiscoreFile = 1;
inline constexpr int hiscoreRecordLength = 20;

// LBF: mantissa bits 7-0, 15-8, sign and bits 22-16, exponent biased by 128;
// the value is (1/2 + m/2^24) x 2^(e-128), and exponent 0 means 0.
float decodeLbf(std::span<const std::uint8_t, 4> bytes);
std::array<std::uint8_t, 4> encodeLbf(float value);

// Opens (or creates) the file and sets highScore from its record.
void readHighScore(Machine& machine, GameState& state);

// The score becomes the high score, in the record buffer too.
void takeHighScore(GameState& state);
// Writes the record, unless the file holds a higher score by then (written
// by another copy of the game sharing the file). False while another program
// holds the file: nothing is done, and the write is tried again later.
bool storeHighScore(Machine& machine, const GameState& state);

}  // namespace varlok
