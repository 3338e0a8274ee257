// The high-score file with any contents: the title reads it as the value of
// its first four bytes (0 when it has fewer), and a record written back
// replaces the first 20 bytes only, within a 128-byte block, and reads back
// as the same value.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/high_score.hpp"
#include "platform/machine.hpp"

namespace {

void require(bool holds) {
  if (!holds) std::abort();
}

std::vector<std::uint8_t> contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

float expectedValue(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0.0f;  // the exponent byte is missing
  return varlok::decodeLbf(std::span<const std::uint8_t, 4>(data, 4));
}

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varlok;
  const std::string path = "/tmp/varlok-fuzz-hiscore-" + std::to_string(getpid());
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }

  GameState state;
  {
    Machine machine;
    machine.placeFile("HISCORE", path);
    readHighScore(machine, state);
    require(sameBits(state.highScore, expectedValue(data, size)));

    // Every value the file can hold is written as one that reads back equal.
    const auto encoded = encodeLbf(state.highScore);
    require(decodeLbf(encoded) == state.highScore);

    state.score = state.highScore;
    takeHighScore(state);
    storeHighScore(machine, state);
  }

  const std::vector<std::uint8_t> after = contents(path);
  require(after.size() == std::max<std::size_t>(size, 128));
  require(std::equal(after.begin(), after.begin() + 4, encodeLbf(state.score).begin()));
  require(std::all_of(after.begin() + 4, after.begin() + 20, [](std::uint8_t b) { return b == ' '; }));
  for (std::size_t i = 20; i < after.size(); ++i) require(after[i] == (i < size ? data[i] : 0));
  unlink(path.c_str());
  return 0;
}
