#pragma once
// varlok.Env's core: one environment with the usual calling convention of
// learning environments (reset → observation, info; step → observation,
// reward, terminated, truncated, info). The package's Env (varlok/__init__.py)
// adds the spaces, the seeding of np_random and gymnasium's base class.
//
// Every observation is a new array that the caller may keep (learners
// store them); Env.screen is the one view that is not a copy. Stepping
// happens without the interpreter's lock, so other Python threads run
// meanwhile; an Env used by two threads at once refuses the second.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "agent/environment.hpp"
#include "python/arguments.hpp"
#include "python/shown_window.hpp"

namespace varlok::python {

// What an observation of an environment looks like.
struct ObservationLook {
  explicit ObservationLook(const Environment& environment);
  // A new array of this look, uninitialised.
  py::array make() const;
  // The bounds of its values, as arrays of its shape.
  py::tuple bounds(const Environment& environment) const;

  std::vector<py::ssize_t> shape;
  py::dtype dtype;
};

// The trace's field names, each with its place in a state observation: an
// index, or a slice for a list.
py::dict fieldPlaces(StateFields fields);

// Writes the environment's observation into an array's memory (without
// the interpreter's lock).
void observeInto(const Environment& environment, void* data);

// The key script of an episode into a file, as the program writes its
// outputs; OSError with the reason.
void saveKeyScript(const Episode& episode, const std::filesystem::path& path);

class Env {
 public:
  explicit Env(const Options& options);
  ~Env();
  Env(const Env&) = delete;
  Env& operator=(const Env&) = delete;

  py::tuple reset(py::handle seed);
  py::tuple step(py::handle action);
  py::object render();
  void close();

  Environment::Snapshot clone(bool includeRng);
  void restore(const Environment::Snapshot& snapshot);
  void saveKeys(const std::filesystem::path& path);
  // What a pickled Env carries besides its options: the next seed and the
  // snapshot's bytes (None before the first reset); and its loading.
  py::tuple state();
  void load(const py::tuple& state);

  py::bytes hiscore();
  int seconds();
  std::uint64_t seed();
  std::int64_t steps();
  int lives();
  py::object screen();
  py::dict fields() const;
  py::tuple observationShape() const;
  py::dtype observationDtype() const { return look_.dtype; }
  py::tuple observationBounds() const { return look_.bounds(*environment_); }
  const std::optional<std::string>& renderMode() const { return renderMode_; }

 private:
  // Holds the environment for one call; RuntimeError while another thread
  // has it.
  std::unique_lock<std::mutex> take();
  const Environment& started() const;

  std::shared_ptr<Environment> environment_;
  ObservationLook look_;
  std::optional<std::string> renderMode_;
  std::unique_ptr<ShownWindow> window_;
  std::mutex busy_;
  std::uint64_t nextSeed_ = 0;
  py::object screenView_;
};

}  // namespace varlok::python
