#pragma once
#include "platform/machine.hpp"

namespace varlok {

// Thanks the player on whichever screen is showing and ends the program.
void sayFarewell(Machine& machine);

}  // namespace varlok
