#pragma once
#include "host/command_line.hpp"

namespace varlok {

// One run of the program with these options; returns the exit status: 0 for
// an ordinary end, 1 after a failure, 2 for a bad file named on the command line.
int run(const Options& options);

}  // namespace varlok
