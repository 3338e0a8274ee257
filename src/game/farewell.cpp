/*
 * Prints the thanks, then moves to row 23 before ending the program.
 */
#include "game/farewell.hpp"

namespace varlok {

void sayFarewell(Machine& m) {
  m.clearScreen();
  m.locate(10, 7);
  m.printText("THANK YOU FOR PLAYING VARLOK.", true);
  m.locate(23, 1);
  m.endProgram(End::farewell);
}

}  // namespace varlok
