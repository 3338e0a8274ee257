// The module varlok._varlok: the C++ cores of varlok.Env and varlok.VectorEnv
// and the snapshots of environments. The package varlok (varlok/__init__.py)
// builds the environments that learners use on them.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <memory>

#include "python/arguments.hpp"
#include "python/env.hpp"
#include "python/vector_env.hpp"

namespace py = pybind11;

// Binds the C++ classes to Python. Keyword arguments pass through optionsOf() into an Options,
// from which an Env or a VectorEnv is made, and each bound method then goes straight to the member
// function, whose C++ exceptions pybind11 turns into Python ones. Snapshots travel between
// Env.clone() and Env.restore() as opaque objects and become bytes only when pickled. Arguments
// with rules of their own, such as seeds, actions and num_envs, are taken as plain handles, so
// that the module's checks decide on them and not pybind11's conversions.
PYBIND11_MODULE(_varlok, m) {
  using namespace varlok;
  using namespace varlok::python;
  m.doc() = "The C++ cores of varlok's environments; use the package varlok.";
  m.attr("ACTIONS") = py::make_tuple("none", "move left", "move right", "fire");
  // Describes the set StateFields::play, whatever options an environment has. For the fields an
  // Env was really made with, its own `fields` property is the one to read.
  m.attr("FIELDS") = fieldPlaces(StateFields::play);
  m.attr("OPTIONS") = optionsDoc;
  // Lets Python code apply the same check and conversion as a reset does, without an environment:
  // a NumPy integer comes back as a plain int, and a negative seed raises ValueError.
  m.def(
      "seed_of", [](py::handle seed) { return py::int_(seedOf(seed)); }, py::arg("seed"),
      "The seed as an int, checked as reset checks it.");

  // No constructor is bound, so Python code gets a Snapshot from Env.clone() or by unpickling. The
  // two functions given to py::pickle must stay each other's inverse: the first gives the state as
  // one bytes object, the second builds a new Snapshot from it.
  py::class_<Environment::Snapshot>(m, "Snapshot",
                                    "The whole machine and game of an Env at one step, from Env.clone(). It pickles "
                                    "as bytes of a versioned, checksummed format, which another process loads.")
      .def(py::pickle(
          [](const Environment::Snapshot& snapshot) {
            const std::vector<std::uint8_t> bytes = snapshotToBytes(snapshot);
            // The length is passed along because the data may contain zero bytes, at which a plain
            // C string would end.
            return py::bytes(reinterpret_cast<const char*>(bytes.data()), bytes.size());
          },
          [](const py::bytes& bytes) {
            // A view without a copy, valid because the caller's bytes object lives until this
            // function returns.
            const std::string_view data = bytes;
            return snapshotFromBytes({reinterpret_cast<const std::uint8_t*>(data.data()), data.size()});
          }));

  // Options can be given by keyword only, as the constructor takes nothing but **kwargs. _state
  // and _load belong together: what the first returns is the tuple the second expects, and the
  // options are not part of it, so the receiving Env must be made with matching ones first.
  py::class_<Env>(m, "Env")
      .def(py::init([](const py::kwargs& options) { return std::make_unique<Env>(optionsOf(options)); }))
      .def("_reset", &Env::reset, py::arg("seed"))
      .def("step", &Env::step, py::arg("action"),
           "Types the action's key (0 none, 1 move left, 2 move right, 3 fire) in each of the step's player "
           "phases and plays to the next: (observation, reward, terminated, truncated, info).")
      .def("render", &Env::render,
           "With render_mode 'rgb_array': the picture as the window shows it, 480x640x3 uint8; otherwise None.")
      .def("_close", &Env::close)
      .def("clone", &Env::clone, py::kw_only(), py::arg("include_rng") = true,
           "A snapshot of the whole machine and game, the game's random numbers included. include_rng=False "
           "leaves out the generator of the sticky keys and idle starts: a restore keeps the Env's own.")
      .def("restore", &Env::restore, py::arg("snapshot"), "Goes on from a snapshot as its original would.")
      .def("_state", &Env::state)
      .def("_load", &Env::load, py::arg("state"))
      .def("save_keys", &Env::saveKeys, py::arg("path"),
           "Writes the episode as a key script for varlok --keys; it ends the program where the episode "
           "stopped.")
      .def_property_readonly("hiscore", &Env::hiscore, "The high-score file's bytes as they stand.")
      .def_property_readonly("seconds", &Env::seconds, "The episode's seconds.")
      .def_property_readonly("seed", &Env::seed, "The episode's seed.")
      .def_property_readonly("steps", &Env::steps, "The episode's steps so far.")
      .def_property_readonly("lives", &Env::lives, "The guns, as the game counts them.")
      .def_property_readonly("screen", &Env::screen,
                             "A read-only view of the machine's 200x320 colour numbers (0-3): not a copy, it "
                             "shows the screen as it stands.")
      .def_property_readonly("fields", &Env::fields,
                             "Each field's place in a state observation (in each frame of a stack).")
      .def_property_readonly("_observation_shape", &Env::observationShape)
      .def_property_readonly("_observation_dtype", &Env::observationDtype)
      .def_property_readonly("_observation_bounds", &Env::observationBounds);

  // send() and recv() are the two halves of step(): each send() is answered by one recv(), and a
  // recv() without a step under way raises RuntimeError.
  py::class_<VectorEnv>(m, "VectorEnv")
      .def(py::init([](py::handle n, const py::kwargs& options) {
             // The smallest batch is one environment: a num_envs of 0 raises ValueError, and True
             // is refused although Python counts it as an int.
             return std::make_unique<VectorEnv>(countOf(n, "num_envs", 1), optionsOf(options));
           }),
           py::arg("num_envs"))
      .def("_reset", &VectorEnv::reset, py::arg("seed"), py::arg("mask"))
      .def("step", &VectorEnv::step, py::arg("actions"),
           "One action an environment: (observations, rewards, terminated, truncated, info), a row an "
           "environment.")
      .def("send", &VectorEnv::send, py::arg("actions"),
           "Starts a step on the batch's threads and returns at once; recv() returns what step() would.")
      .def("recv", &VectorEnv::recv, "Waits for the step send() started and returns it.")
      .def("_close", &VectorEnv::close)
      .def("save_keys", &VectorEnv::saveKeys, py::arg("environment"), py::arg("path"),
           "Writes environment i's episode as a key script for varlok --keys.")
      .def_property_readonly("num_envs", &VectorEnv::size)
      .def_property_readonly("threads", &VectorEnv::threads, "Threads at work, the caller's included.")
      .def_property_readonly("_observation_shape", &VectorEnv::observationShape)
      .def_property_readonly("_observation_dtype", &VectorEnv::observationDtype)
      .def_property_readonly("_observation_bounds", &VectorEnv::observationBounds);
}
