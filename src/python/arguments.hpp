#pragma once
// What the module takes from Python, checked alike everywhere: an action, a
// seed or a count is an int (not a bool), a NumPy integer or a 0-d integer
// array — never a fraction cut down to its whole part — and a value out of
// range is named as it was given, however large.
#include <pybind11/pybind11.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "agent/environment.hpp"

namespace varlok::python {

namespace py = pybind11;

// Whether the value is a whole number as the module takes one.
bool isInteger(py::handle value);

// The value as a Python int; TypeError naming `what` for anything else.
py::int_ integerOf(py::handle value, const char* what);

// A whole number from `least` to the largest int; ValueError otherwise.
int countOf(py::handle value, const char* what, int least);

// True or False, as a bool or NumPy's; TypeError naming `what` otherwise.
bool flagOf(py::handle value, const char* what);

// Throws ValueError for a number outside 0-3.
Action actionOf(py::handle value);
// Throws ValueError for a negative seed or one of 2**64 or more.
std::uint64_t seedOf(py::handle value);

// Actions for a batch of `count`: an integer array, or a sequence of
// actions each as actionOf takes them.
std::vector<Action> actionsOf(py::handle values, int count);

// Everything an Env or a VectorEnv is made with; ValueError or TypeError
// for an option out of place.
struct Options {
  EnvironmentOptions environment;
  std::optional<std::string> renderMode;
};
Options optionsOf(const py::kwargs& given);

// The keyword arguments optionsOf takes, for the documentation.
extern const char* const optionsDoc;

}  // namespace varlok::python
