#pragma once
// Every variable of the game in one value. It is zero at program start (the
// random generator aside, which starts at its own value), lives for the whole
// run, and is read and written by name: a snapshot is a copy.
#include <array>
#include <cstdint>
#include <string>

#include "platform/random.hpp"
#include "platform/sprite_image.hpp"

namespace varlok {

// Indexed by bat number 1 to 8; the game never uses the other slots.
using BatArray = std::array<std::int16_t, 21>;

struct GameState {
  std::int16_t monochrome = 0;
  float nextBonus = 0;
  std::int16_t cannonX = 0;
  std::int16_t cannonY = 0;
  std::int16_t cannonStep = 0;
  std::int16_t guns = 0;
  std::int16_t batCount = 0;
  float score = 0;
  float shotActive = 0;
  std::string tuneBombDrop;
  std::string tuneFire;
  std::string tuneBatHit;
  std::string tuneExtraGun;
  std::string tuneDiver;
  std::string tuneRaider;
  std::string keyIn;
  std::string lastKey;
  std::int16_t cannonDX = 0;
  std::int16_t shotX = 0;
  std::int16_t shotY = 0;
  std::int16_t shotStep = 0;
  std::int16_t waveTimer = 0;
  std::int16_t paletteNo = 0;
  std::int16_t wingPhase = 0;
  float tickCount = 0;
  std::int16_t batTurn = 0;
  std::int16_t bombDY = 0;
  std::int16_t bombDrift = 0;
  float cannonHit = 0;
  std::int16_t raiderActive = 0;
  std::int16_t raiderX = 0;
  std::int16_t raiderY = 0;
  std::int16_t raiderStep = 0;
  std::int16_t diverActive = 0;
  std::int16_t diverX = 0;
  std::int16_t diverY = 0;
  std::int16_t diverDY = 0;
  float highScore = 0;
  std::array<std::uint8_t, 20> hiscoreField{};
  BatArray batX{};
  BatArray batY{};
  BatArray batDX{};
  BatArray batDY{};
  BatArray bombX{};
  BatArray bombY{};
  BatArray bombActive{};
  // Capacities are the bytes the images were declared with.
  SpriteImage imgCannon{.capacity = 102, .width = 0, .height = 0, .pixels = {}};
  SpriteImage imgShot{.capacity = 42, .width = 0, .height = 0, .pixels = {}};
  SpriteImage imgBomb{.capacity = 102, .width = 0, .height = 0, .pixels = {}};
  SpriteImage imgBatA{.capacity = 204, .width = 0, .height = 0, .pixels = {}};
  SpriteImage imgBatB{.capacity = 204, .width = 0, .height = 0, .pixels = {}};
  SpriteImage imgRaider{.capacity = 42, .width = 0, .height = 0, .pixels = {}};
  SpriteImage imgDiver{.capacity = 42, .width = 0, .height = 0, .pixels = {}};
  RandomState random;
};

}  // namespace varlok
