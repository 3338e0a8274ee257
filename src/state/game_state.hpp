#pragma once
// Every variable of the game in one value, and where the program stands. It
// is zero at program start (the random generator aside, which starts at its
// own value), lives for the whole run, and is read and written by name: a
// snapshot is a copy.
//
// The number types mirror the original's: its integers were 16 bits wide and
// its other numbers single precision, and both show in what the game does —
// where a sum overflows, how a random step rounds, which scores a float can
// hold — so each field keeps the type it had there.
#include <array>
#include <concepts>
#include <cstdint>
#include <string>
#include <type_traits>

#include "platform/random.hpp"
#include "platform/sprite_image.hpp"

namespace varlok {

// Indexed by bat number 1 to 8; the game never uses the other slots.
using BatArray = std::array<std::int16_t, 21>;

// Where the program stands between two steps: at a keyboard poll of one of
// its waits, at game over's beginning, or at a high-score write waiting for
// another program to let go of the file.
enum class Stop : std::uint8_t {
  startUp,         // nothing has run yet
  colourQuestion,  // the title's colour question waits for Y or N
  startPrompt,     // the title waits for Space or X
  playerPhase,     // a player phase begins (its poll comes after the extra gun)
  pause,           // P was pressed: the game waits for any key
  gameOver,        // the last gun is lost; game over begins
  hiscoreBusy,     // the new high score waits for the file
  gameOverPrompt,  // game over waits for Enter or X
  ended,           // the run is over
};

struct Place {
  Stop stop = Stop::startUp;
  std::int32_t game = 0;   // the games of the run, counted from 1
  std::int64_t phase = 0;  // the player phases of the game, counted from 1
};

struct GameState {
  // The answer to the colour question: 0 colour, 1 monochrome.
  std::int16_t monochrome = 0;

  // Score and guns.
  float score = 0;
  float nextBonus = 0;
  std::int16_t guns = 0;
  float highScore = 0;
  std::array<std::uint8_t, 20> hiscoreField{};

  // Keys.
  std::string keyIn;
  std::string lastKey;

  // The cannon.
  std::int16_t cannonX = 0;
  std::int16_t cannonY = 0;
  std::int16_t cannonStep = 0;
  std::int16_t cannonDX = 0;
  float cannonHit = 0;

  // The shot.
  float shotActive = 0;
  std::int16_t shotX = 0;
  std::int16_t shotY = 0;
  std::int16_t shotStep = 0;

  // The swarm.
  std::int16_t batCount = 0;
  std::int16_t batTurn = 0;
  float tickCount = 0;
  std::int16_t waveTimer = 0;
  std::int16_t paletteNo = 0;
  std::int16_t wingPhase = 0;
  BatArray batX{};
  BatArray batY{};
  BatArray batDX{};
  BatArray batDY{};

  // The bombs, one a bat.
  BatArray bombX{};
  BatArray bombY{};
  BatArray bombActive{};
  std::int16_t bombDY = 0;
  std::int16_t bombDrift = 0;

  // The intruders.
  std::int16_t raiderActive = 0;
  std::int16_t raiderX = 0;
  std::int16_t raiderY = 0;
  std::int16_t raiderStep = 0;
  std::int16_t diverActive = 0;
  std::int16_t diverX = 0;
  std::int16_t diverY = 0;
  std::int16_t diverDY = 0;

  // The tunes.
  std::string tuneBombDrop;
  std::string tuneFire;
  std::string tuneBatHit;
  std::string tuneExtraGun;
  std::string tuneDiver;
  std::string tuneRaider;

  // The sprites; capacities are the bytes the images were declared with.
  SpriteImage imgCannon{.capacity = 102, .width = 0, .height = 0, .pixels = {}};
  SpriteImage imgShot{.capacity = 42, .width = 0, .height = 0, .pixels = {}};
  SpriteImage imgBomb{.capacity = 102, .width = 0, .height = 0, .pixels = {}};
  SpriteImage imgBatA{.capacity = 204, .width = 0, .height = 0, .pixels = {}};
  SpriteImage imgBatB{.capacity = 204, .width = 0, .height = 0, .pixels = {}};
  SpriteImage imgRaider{.capacity = 42, .width = 0, .height = 0, .pixels = {}};
  SpriteImage imgDiver{.capacity = 42, .width = 0, .height = 0, .pixels = {}};

  RandomState random;

  // Where the program stands.
  Place place;
};

// Every field in order, for snapshots that leave the process
// (platform/byte_stream.hpp).
template <class Archive, class State>
requires std::same_as<std::remove_const_t<State>, GameState>
void transfer(Archive& a, State& s) {
  a(s.monochrome), a(s.score), a(s.nextBonus), a(s.guns), a(s.highScore), a(s.hiscoreField);
  a(s.keyIn), a(s.lastKey);
  a(s.cannonX), a(s.cannonY), a(s.cannonStep), a(s.cannonDX), a(s.cannonHit);
  a(s.shotActive), a(s.shotX), a(s.shotY), a(s.shotStep);
  a(s.batCount), a(s.batTurn), a(s.tickCount), a(s.waveTimer), a(s.paletteNo), a(s.wingPhase);
  a(s.batX), a(s.batY), a(s.batDX), a(s.batDY);
  a(s.bombX), a(s.bombY), a(s.bombActive), a(s.bombDY), a(s.bombDrift);
  a(s.raiderActive), a(s.raiderX), a(s.raiderY), a(s.raiderStep);
  a(s.diverActive), a(s.diverX), a(s.diverY), a(s.diverDY);
  a(s.tuneBombDrop), a(s.tuneFire), a(s.tuneBatHit), a(s.tuneExtraGun), a(s.tuneDiver), a(s.tuneRaider);
  a(s.imgCannon), a(s.imgShot), a(s.imgBomb), a(s.imgBatA), a(s.imgBatB), a(s.imgRaider), a(s.imgDiver);
  a(s.random.state);
  a(s.place.stop), a(s.place.game), a(s.place.phase);
}

}  // namespace varlok
