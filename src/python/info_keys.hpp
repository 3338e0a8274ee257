#pragma once
// The names in the info dictionaries, made once (interned, and kept for the
// life of the process: the interpreter may be finalising when a static
// would be destroyed).
#include <pybind11/pybind11.h>

namespace varlok::python {

namespace py = pybind11;

struct InfoKeys {
  py::str poll{"poll"};
  py::str lives{"lives"};  // the guns, as the game counts them
  py::str gunLost{"gun_lost"};
  py::str gameOver{"game_over"};
  py::str seconds{"seconds"};
  py::str seed{"seed"};
  py::str episode{"episode"};  // at the end of an episode: its return, length and time
  py::str r{"r"};
  py::str l{"l"};
  py::str t{"t"};
  // A batch's masks: which environments have the key's values.
  py::str episodeMask{"_episode"};
  py::str seedMask{"_seed"};
};

inline const InfoKeys& infoKeys() {
  static const InfoKeys* keys = new InfoKeys;
  return *keys;
}

}  // namespace varlok::python
