#pragma once
// A machine that keeps the sound of its frames, with the graphics screen set
// and the sprites built, as the game has them when a new game starts.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "picture/playfield.hpp"
#include "picture/sprites.hpp"
#include "platform/glyphs.hpp"
#include "platform/machine.hpp"
#include "state/game_state.hpp"
#include "support/sound_log.hpp"

namespace varlok::test {

struct Rig {
  Machine machine;
  GameState state;

  Rig() {
    machine.keepFrames(FramesKept::sound);
    machine.setGraphicsMode(0);
    machine.setPalette(0, 2);
    buildSprites(machine, state);
  }

  const Screen& screen() const { return machine.screen(); }

  // The playfield of a new game, from a fixed random state.
  void startGame(std::uint32_t randomState = 7685) {
    state.random.state = randomState;
    startNewGame(machine, state);
  }

  void type(std::initializer_list<const char*> keys) {
    for (const char* key : keys) machine.keyboard().type(key);
  }
  void typeKey(const std::string& key) { machine.keyboard().type(key); }

  // Every tone played, once the last has sounded out: the wait outlasts the
  // longest queue the game makes, a new high score's fifty one-tick tones.
  // The run ends here.
  std::vector<PlayedTone> tonesToTheEnd() {
    machine.delay(200000);
    SoundLog log;
    log.takeToTheEnd(machine);
    return log.tones();
  }

  // Objects put on the screen where the state says they are. The cannon and
  // a bat are taken away from their old place first; the others are placed
  // where there is none yet.
  void moveCannonTo(int x) {
    machine.putImage(state.cannonX, state.cannonY, state.imgCannon);
    state.cannonX = static_cast<std::int16_t>(x);
    machine.putImage(state.cannonX, state.cannonY, state.imgCannon);
  }
  // Bat k at (x, y) with its waiting image, ready for its next turn.
  void placeBat(int k, int x, int y, int dx, int dy) {
    machine.putImage(state.batX[k], state.batY[k], waitingBatImage(state));
    state.batX[k] = static_cast<std::int16_t>(x);
    state.batY[k] = static_cast<std::int16_t>(y);
    state.batDX[k] = static_cast<std::int16_t>(dx);
    state.batDY[k] = static_cast<std::int16_t>(dy);
    machine.putImage(x, y, waitingBatImage(state));
  }
  // A falling bomb of bat k.
  void dropBomb(int k, int x, int y) {
    state.bombActive[k] = 1;
    state.bombX[k] = static_cast<std::int16_t>(x);
    state.bombY[k] = static_cast<std::int16_t>(y);
    machine.putImage(x, y, state.imgBomb);
  }
  void placeShot(int x, int y) {
    state.shotActive = 1.0f;
    state.shotX = static_cast<std::int16_t>(x);
    state.shotY = static_cast<std::int16_t>(y);
    machine.putImage(x, y, state.imgShot);
  }
  void placeRaider(int x, int y, int step) {
    state.raiderActive = 1;
    state.raiderX = static_cast<std::int16_t>(x);
    state.raiderY = static_cast<std::int16_t>(y);
    state.raiderStep = static_cast<std::int16_t>(step);
    machine.putImage(x, y, state.imgRaider);
  }
  void placeDiver(int x, int y, int dy) {
    state.diverActive = 1;
    state.diverX = static_cast<std::int16_t>(x);
    state.diverY = static_cast<std::int16_t>(y);
    state.diverDY = static_cast<std::int16_t>(dy);
    machine.putImage(x, y, state.imgDiver);
  }
  // The diver at (0, 0), standing still: it keeps the diver's arrivals and
  // their random draws out of a test about the raider.
  void parkDiver() { placeDiver(0, 0, 0); }
};

// A test that starts on a new game's playfield.
struct NewGameTest : ::testing::Test {
  Rig rig;
  GameState& s = rig.state;
  Machine& m = rig.machine;

  void SetUp() override { rig.startGame(); }
};

// Reads text back from the graphics screen: each cell is matched against the
// glyphs in colour 3 on 0; '?' for a cell that is no character.
inline std::string textAt(const Screen& screen, int row, int column, int length) {
  std::string text;
  for (int c = column; c < column + length; ++c) {
    char found = '?';
    for (int code = 32; code < 256 && found == '?'; ++code) {
      const Glyph& g = glyph(static_cast<std::uint8_t>(code));
      bool same = true;
      for (int y = 0; y < 8 && same; ++y) {
        for (int x = 0; x < 8 && same; ++x) {
          const bool lit = (g[static_cast<std::size_t>(y)] >> (7 - x) & 1) != 0;
          same = screen.pixel((c - 1) * 8 + x, (row - 1) * 8 + y) == (lit ? 3 : 0);
        }
      }
      if (same) found = static_cast<char>(code);
    }
    text.push_back(found);
  }
  return text;
}

// Reads text back from the text screen's cells.
inline std::string cellsAt(const Screen& screen, int row, int column, int length) {
  std::string text;
  for (int c = column; c < column + length; ++c) text.push_back(static_cast<char>(screen.cell(row, c).character));
  return text;
}

// The random state after `count` draws from `from`: a test counts the draws
// a step makes by comparing with it.
inline std::uint32_t stateAfterDraws(RandomState from, int count) {
  for (int i = 0; i < count; ++i) from.next();
  return from.state;
}

// The graphics screen's pixels, to compare or to change in a copy.
using Pixels = std::array<std::uint8_t, Screen::width * Screen::height>;
inline Pixels pixelsOf(const Screen& screen) {
  Pixels p{};
  for (int y = 0; y < Screen::height; ++y)
    for (int x = 0; x < Screen::width; ++x) p[static_cast<std::size_t>(y * Screen::width + x)] = screen.pixel(x, y);
  return p;
}

inline void xorImage(Pixels& p, int x0, int y0, const SpriteImage& image) {
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      p[static_cast<std::size_t>((y0 + y) * Screen::width + x0 + x)] ^= image.at(x, y);
}

// The screen with every object that the state says is present taken away
// again: what stays is the scene behind the objects. At the start of a player
// phase bats 1 to batTurn have had their turn in this sweep.
inline Pixels sceneBehindObjects(const Screen& screen, const GameState& s) {
  Pixels p = pixelsOf(screen);
  xorImage(p, s.cannonX, s.cannonY, s.imgCannon);
  if (s.shotActive == 1.0f) xorImage(p, s.shotX, s.shotY, s.imgShot);
  for (int k = 1; k <= s.batCount; ++k) {
    const bool served = k <= s.batTurn;
    const bool raised = served ? s.wingPhase == 1 : s.wingPhase == 0;
    xorImage(p, s.batX[k], s.batY[k], raised ? s.imgBatA : s.imgBatB);
    if (s.bombActive[k] == 1) xorImage(p, s.bombX[k], s.bombY[k], s.imgBomb);
  }
  if (s.raiderActive == 1) xorImage(p, s.raiderX, s.raiderY, s.imgRaider);
  if (s.diverActive == 1) xorImage(p, s.diverX, s.diverY, s.imgDiver);
  return p;
}

}  // namespace varlok::test
