#pragma once
// How a pad's buttons and left stick become keys of the machine's keyboard.
// The keys are the same on every screen, since the window cannot tell which
// one shows: the d-pad and the stick move the cannon, A fires, Start starts a
// new game after game over, Back pauses, Y and B answer the colour question.
// Nothing on the pad leaves the game.
//
// Buttons are SDL's game controller button numbers, handed over as ints, so
// this runs, and is tested, without a pad.
#include <string_view>

namespace varlok {

// What a button types when pressed: a key's code as pollKey returns it, or
// "" for a button that types nothing.
std::string_view padButtonKey(int button);

// The left stick across, SDL's axis values from -32768 (left) to 32767
// (right). Pushed well to one side it types that side's key once, as one
// press of the d-pad does; it types again only once pushed to the other side
// or let back near the middle and pushed again.
class StickAcross {
 public:
  // The stick stands at `value`: the key to type, or "".
  std::string_view moved(int value);

 private:
  int side_ = 0;  // -1 left, 0 near the middle, 1 right
};

}  // namespace varlok
