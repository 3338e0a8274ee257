/*
 * Turns the values a Python caller passes into the environment's C++ types, or throws a Python
 * TypeError or ValueError saying what was wrong. Single whole numbers go through integerOf, which
 * settles the type and keeps a Python int of any size; countOf, actionOf and seedOf then test the
 * range, so a number too large for C++ can still be written out in the message. optionsOf hands
 * the keyword arguments to these converters, and actionsOf reads a batch of actions, with a path
 * of its own for NumPy arrays. The code calls the interpreter throughout, so the caller must hold
 * the GIL.
 */
#include "python/arguments.hpp"

#include <pybind11/numpy.h>

#include <climits>
#include <memory>
#include <set>
#include <string_view>
#include <type_traits>

namespace varlok::python {
namespace {

std::string typeName(py::handle value) { return Py_TYPE(value.ptr())->tp_name; }

// A number as Python writes it, however large.
std::string textOf(py::handle value) { return py::str(value); }

// NumPy's integer scalars (np.bool_ is not one of them). Made once and
// kept for the life of the process: the interpreter may be finalising
// when a static would be destroyed.
const py::object& numpyInteger() {
  static const py::object* integer = new py::object(py::module_::import("numpy").attr("integer"));
  return *integer;
}

// The value as a long long, or nothing when it does not fit one.
std::optional<long long> small(const py::int_& value) {
  int overflow = 0;
  // On overflow this returns -1 and sets the flag without raising a Python error, so the flag, not
  // the number, tells a real -1 from a value that does not fit.
  const long long number = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
  if (overflow != 0) return std::nullopt;
  return number;
}

}  // namespace

// Accepts `least` to INT_MAX, both included. 2**40 fits a long long but not an int, and 2**70 fits
// neither; both end in the same ValueError with all their digits.
int countOf(py::handle value, const char* what, int least) {
  const py::int_ number = integerOf(value, what);
  const std::optional<long long> fits = small(number);
  if (!fits || *fits < least || *fits > INT_MAX) {
    throw py::value_error(std::string(what) + " " + textOf(number) + ": from " + std::to_string(least) + " to " +
                          std::to_string(INT_MAX));
  }
  return static_cast<int>(*fits);
}

namespace {

double chanceOf(py::handle value, const char* what) {
  // A bool has to be refused by name: Python counts it as a number, and True would otherwise
  // become 1.0.
  if (PyBool_Check(value.ptr()) || !PyNumber_Check(value.ptr())) {
    throw py::type_error(std::string(what) + " is a number from 0 to 1, not " + typeName(value));
  }
  return py::float_(py::reinterpret_borrow<py::object>(value));
}

// A value that is not a str is given an empty name, which matches no kind, so it ends in the same
// ValueError as a misspelt one, shown by its repr.
ObservationKind kindOf(py::handle value) {
  const std::string name = py::isinstance<py::str>(value) ? value.cast<std::string>() : std::string();
  if (name == "state") return ObservationKind::state;
  if (name == "rgb") return ObservationKind::rgb;
  if (name == "grayscale") return ObservationKind::grayscale;
  if (name == "palette") return ObservationKind::palette;
  throw py::value_error("obs_type " + std::string(py::repr(value)) +
                        ": one of 'state', 'rgb', 'grayscale' and 'palette'");
}

SharedBytes bytesOf(py::handle value) {
  if (!PyObject_CheckBuffer(value.ptr()) || py::isinstance<py::str>(value)) {
    throw py::type_error("hiscore is the high-score file's bytes, not " + typeName(value));
  }
  const py::buffer_info buffer = py::reinterpret_borrow<py::buffer>(value).request();
  const auto* first = static_cast<const std::uint8_t*>(buffer.ptr);
  // The vector is a copy, so later changes to a caller's bytearray do not reach it. The length is
  // in bytes, not items: ten 16-bit items make 20.
  return std::make_shared<const std::vector<std::uint8_t>>(first, first + buffer.size * buffer.itemsize);
}

}  // namespace

bool isInteger(py::handle value) {
  PyObject* object = value.ptr();
  // Python's bool is a subclass of int, so it passes PyLong_Check and must be sorted out here;
  // True is not taken for 1.
  if (PyLong_Check(object)) return !PyBool_Check(object);
  if (PyObject_IsInstance(object, numpyInteger().ptr()) == 1) return true;
  if (py::isinstance<py::array>(value)) {
    const auto array = py::reinterpret_borrow<py::array>(value);
    const char kind = array.dtype().kind();
    // Only an array without dimensions stands for a single number; a one-element array of shape
    // (1,) does not.
    return array.ndim() == 0 && (kind == 'i' || kind == 'u');
  }
  return false;
}

// Gives a plain Python int, still without any limit on its size; `what` opens the error message,
// so it has to read as the subject of the sentence.
py::int_ integerOf(py::handle value, const char* what) {
  // The common case leaves early and never needs NumPy. Subclasses of int go the longer way
  // through isInteger.
  if (PyLong_CheckExact(value.ptr())) return py::reinterpret_borrow<py::int_>(value);
  if (!isInteger(value)) {
    throw py::type_error(std::string(what) + " is an int, a NumPy integer or a 0-d integer array, not " +
                         typeName(value));
  }
  // PyNumber_Index returns a new reference, which the result takes over; borrowing it instead
  // would leak one count at each call.
  return py::reinterpret_steal<py::int_>(PyNumber_Index(value.ptr()));
}

// Takes Python's and NumPy's booleans only; the ints 0 and 1 are refused rather than read as
// flags. NumPy's type is looked up once and never released, as in numpyInteger.
bool flagOf(py::handle value, const char* what) {
  static const py::object* numpyBool = new py::object(py::module_::import("numpy").attr("bool_"));
  if (PyBool_Check(value.ptr())) return value.ptr() == Py_True;
  if (PyObject_IsInstance(value.ptr(), numpyBool->ptr()) == 1) return PyObject_IsTrue(value.ptr()) == 1;
  throw py::type_error(std::string(what) + " is True or False, not " + typeName(value));
}

Action actionOf(py::handle value) {
  const py::int_ number = integerOf(value, "an action");
  const std::optional<long long> fits = small(number);
  // The order matters: `fits` is empty for a number beyond long long and may be read only after
  // the first test.
  if (!fits || *fits < 0 || *fits >= actionCount) {
    throw py::value_error("unknown action " + textOf(number) +
                          ": the actions are 0 none, 1 move left, 2 move right, 3 fire");
  }
  return static_cast<Action>(*fits);
}

std::uint64_t seedOf(py::handle value) {
  const py::int_ seed = integerOf(value, "a seed");
  const std::string text = textOf(seed);
  // Negative seeds must be ruled out before the conversion, which fails for them as well; after
  // this test a failure can only mean that the seed is too large.
  if (seed < py::int_(0)) throw py::value_error("seed " + text + ": seeds are not negative");
  const unsigned long long number = PyLong_AsUnsignedLongLong(seed.ptr());
  if (PyErr_Occurred() != nullptr) {
    // The interpreter's own overflow error is dropped so that the ValueError thrown next is the
    // only one in play. 2**64 - 1 still passes, 2**64 ends here.
    PyErr_Clear();
    throw py::value_error("seed " + text + ": seeds are below 2**64");
  }
  return number;
}

// Returns exactly `count` actions in the order given, or throws; a bad action anywhere refuses the
// whole batch. Arrays are checked by element type and shape once and then read as numbers, while
// other sequences are converted item by item through actionOf.
std::vector<Action> actionsOf(py::handle values, int count) {
  const std::string each = "one action for each of the " + std::to_string(count) + " environments";
  std::vector<Action> actions;
  actions.reserve(static_cast<std::size_t>(count));
  if (py::isinstance<py::array>(values)) {
    const auto array = py::reinterpret_borrow<py::array>(values);
    const char kind = array.dtype().kind();
    if (kind != 'i' && kind != 'u') {
      throw py::type_error("actions are whole numbers, not an array of " + std::string(py::str(array.dtype())));
    }
    // The shape must be (count,): for 4 environments an array of shape (4, 1) is refused although
    // it holds 4 numbers.
    if (array.ndim() != 1 || array.shape(0) != count) throw py::value_error(each);
    // Read in the array's own type, so that a large unsigned number is not
    // taken for a negative one.
    const auto numbers = [&]<class Whole>(Whole) {
      // Narrower types are widened to 64 bits of the same signedness, so two versions of this
      // lambda serve all integer arrays. Read as signed, the uint64 value 2**64 - 1 would turn
      // into -1.
      const auto whole = py::array_t<Whole, py::array::forcecast>::ensure(array);
      for (py::ssize_t i = 0; i < count; ++i) {
        const Whole number = whole.at(i);
        bool negative = false;
        // The test for a negative number is compiled for the signed version alone; an unsigned
        // number needs just the upper limit.
        if constexpr (std::is_signed_v<Whole>) negative = number < 0;
        if (negative || number >= actionCount) {
          throw py::value_error("unknown action " + std::to_string(number) +
                                ": the actions are 0 none, 1 move left, 2 move right, 3 fire");
        }
        actions.push_back(static_cast<Action>(number));
      }
    };
    kind == 'u' ? numbers(std::uint64_t{}) : numbers(std::int64_t{});
    return actions;
  }
  // A str is a sequence to Python too; refusing it here gives a message about the whole argument
  // instead of one about its first character.
  if (!PySequence_Check(values.ptr()) || py::isinstance<py::str>(values)) {
    throw py::type_error(each + ", not " + typeName(values));
  }
  const auto sequence = py::reinterpret_borrow<py::sequence>(values);
  if (sequence.size() != static_cast<std::size_t>(count)) throw py::value_error(each);
  for (const py::handle action : sequence) actions.push_back(actionOf(action));
  return actions;
}

// Covers the names that optionsOf accepts; an option added, renamed or given another meaning there
// has to be changed here too.
const char* const optionsDoc = R"(seconds: the seconds start-up reads (0-59), which seed the game's random
  numbers; None: each episode's seed % 60, so seeds 0-59 are all the games.
colour: the answer to the colour question.
hiscore: the high-score file's bytes at the start of every episode; no file
  is touched.
obs_type: "state" (the game's numbers, float32), "rgb" (200x320x3 uint8, the
  colours as shown), "grayscale" (200x320 uint8, 0.299 R + 0.587 G + 0.114 B)
  or "palette" (200x320 uint8, the colour numbers 0-3).
bookkeeping: the state with the run's counts too: game, phase, poll, rng and
  lastKey.
screen_size: rgb and grayscale at (height, width), or an int for a square,
  smaller than the screen: each pixel the average of the screen's under it.
frame_stack: the last this many observations, stacked on a first axis.
frameskip: player phases a step, each typing the step's key.
repeat_action_probability (or sticky): the chance that a player phase types
  the key of the phase before instead, drawn from a generator seeded by
  reset's seed.
noop_max: a reset goes on without a key for 0 to this many player phases,
  drawn from the seed.
max_episode_steps: an episode is truncated after this many steps.
plays_on: game over starts the next game within the step instead of ending
  the episode.
render_mode: None, "rgb_array" (render() gives the 4:3 picture at 640x480)
  or "human" (a window at the game's pace, with sound).)";

// Starts from default Options and overwrites what the caller gave. None leaves the default in
// place for every option, either by the `continue` below or, for the four names exempted from it,
// because their branches ask for a value that is not None.
Options optionsOf(const py::kwargs& given) {
  static const std::set<std::string_view> known{"seconds",     "colour",      "hiscore",
                                                "obs_type",    "bookkeeping", "screen_size",
                                                "frame_stack", "frameskip",   "repeat_action_probability",
                                                "sticky",      "noop_max",    "max_episode_steps",
                                                "plays_on",    "render_mode"};
  Options options;
  EnvironmentOptions& e = options.environment;
  ObservationOptions& o = e.observation;
  for (const auto& [key, value] : given) {
    const std::string name = py::str(key);
    // Comes before the test for None, so that a misspelt option is reported even when its value is
    // None.
    if (!known.contains(name)) throw py::type_error("unknown option " + name);
    if (value.is_none() && name != "seconds" && name != "max_episode_steps" && name != "screen_size" &&
        name != "render_mode") {
      continue;
    }
    if (name == "seconds" && !value.is_none()) {
      e.seconds = countOf(value, "seconds", 0);
    } else if (name == "colour") {
      e.colour = flagOf(value, "colour");
    } else if (name == "hiscore") {
      e.hiscore = bytesOf(value);
    } else if (name == "obs_type") {
      o.kind = kindOf(value);
    } else if (name == "bookkeeping") {
      o.fields = flagOf(value, "bookkeeping") ? StateFields::all : StateFields::play;
    } else if (name == "screen_size" && !value.is_none()) {
      // The integer test must come first: a 0-d array also looks like a sequence, but asking for
      // its length raises an error. 84 gives 84 by 84, and (84, 96) gives height 84 and width 96.
      if (isInteger(value)) {
        o.height = o.width = countOf(value, "screen_size", 1);
      } else if (PySequence_Check(value.ptr()) && py::len(value) == 2) {
        const auto size = py::reinterpret_borrow<py::sequence>(value);
        o.height = countOf(size[0], "screen_size's height", 1);
        o.width = countOf(size[1], "screen_size's width", 1);
      } else {
        throw py::type_error("screen_size is (height, width) or an int, not " + typeName(value));
      }
    } else if (name == "frame_stack") {
      o.stack = countOf(value, "frame_stack", 1);
    } else if (name == "frameskip") {
      e.frameskip = countOf(value, "frameskip", 1);
    } else if (name == "repeat_action_probability" || name == "sticky") {
      // Both names write the same field, so if both were given the later one would win; the check
      // after the loop refuses that.
      e.stickiness = chanceOf(value, name.c_str());
    } else if (name == "noop_max") {
      e.noopMax = countOf(value, "noop_max", 0);
    } else if (name == "max_episode_steps" && !value.is_none()) {
      e.maxSteps = countOf(value, "max_episode_steps", 1);
    } else if (name == "plays_on") {
      e.playsOn = flagOf(value, "plays_on");
    } else if (name == "render_mode" && !value.is_none()) {
      // As in kindOf, a value that is not a str becomes an empty mode and is refused by the test
      // below.
      const std::string mode = py::isinstance<py::str>(value) ? value.cast<std::string>() : std::string();
      if (mode != "rgb_array" && mode != "human") {
        throw py::value_error("render_mode " + std::string(py::repr(value)) + ": None, 'rgb_array' or 'human'");
      }
      options.renderMode = mode;
    }
  }
  // An option passed as None does not count as given, so sticky=0.25 together with
  // repeat_action_probability=None is accepted.
  const auto givenAs = [&](const char* name) { return given.contains(name) && !given[name].is_none(); };
  if (givenAs("repeat_action_probability") && givenAs("sticky")) {
    throw py::type_error("repeat_action_probability and sticky are one option: give one of them");
  }
  return options;
}

}  // namespace varlok::python
