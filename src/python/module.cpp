// The Python module: varlok.Env and varlok.VectorEnv, with the usual calling
// convention of learning environments (reset → observation, info; step →
// observation, reward, terminated, truncated, info), over the agent's C++
// environments. Observations are NumPy arrays written in place: the state
// straight into a new array, the screen a read-only view of the machine's own.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "agent/environment.hpp"
#include "agent/vector_environment.hpp"
#include "host/files/output_file.hpp"
#include "platform/key_script.hpp"

namespace py = pybind11;

namespace varlok {
namespace {

constexpr auto screenPixels = static_cast<std::size_t>(Screen::width * Screen::height);

Action actionOf(long long number) {
  if (number < 0 || number >= actionCount) {
    throw py::value_error("unknown action " + std::to_string(number) +
                          ": the actions are 0 none, 1 move left, 2 move right, 3 fire");
  }
  return static_cast<Action>(number);
}

std::uint64_t seedOf(const py::int_& seed) {
  const std::string text = py::str(py::handle(seed));
  if (seed < py::int_(0)) throw py::value_error("seed " + text + ": seeds are not negative");
  try {
    return seed.cast<std::uint64_t>();
  } catch (const py::cast_error&) {
    throw py::value_error("seed " + text + ": seeds are below 2**64");
  }
}

EnvironmentOptions optionsOf(std::optional<int> seconds, bool colour, const py::bytes& hiscore,
                             std::optional<std::int64_t> maxSteps, double sticky) {
  const std::string bytes = hiscore;
  return {.seconds = seconds,
          .colour = colour,
          .hiscore = std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
          .maxSteps = maxSteps,
          .stickiness = sticky};
}

py::array_t<double> stateOf(const Episode& episode) {
  py::array_t<double> state(static_cast<py::ssize_t>(observationSize));
  episode.observe(std::span<double, observationSize>(state.mutable_data(), observationSize));
  return state;
}

py::dict infoOf(std::int64_t polls) {
  py::dict info;
  info["poll"] = polls;
  return info;
}

// The trace's field names, each with its place in an observation: an index,
// or a slice for a list.
py::dict fields() {
  py::dict places;
  for (const ObservationField& field : observationFields()) {
    const std::string name(field.name);
    if (field.count == 1) {
      places[name.c_str()] = field.offset;
    } else {
      places[name.c_str()] =
          py::slice(static_cast<py::ssize_t>(field.offset), static_cast<py::ssize_t>(field.offset + field.count), 1);
    }
  }
  return places;
}

class Env {
 public:
  Env(EnvironmentOptions options, bool screen)
      : environment_(std::make_shared<Environment>(std::move(options))), screen_(screen) {}

  py::tuple reset(const std::optional<py::int_>& seed) {
    const std::uint64_t chosen = seed ? seedOf(*seed) : nextSeed_;
    environment_->reset(chosen);
    nextSeed_ = chosen + 1;
    const Episode& episode = environment_->episode();
    py::dict info = infoOf(episode.machine().polls());
    info["seconds"] = episode.seconds();
    return py::make_tuple(observation(), std::move(info));
  }

  py::tuple step(long long action) {
    const Transition t = environment_->step(actionOf(action));
    return py::make_tuple(observation(), static_cast<double>(t.reward), t.terminated, t.truncated, infoOf(t.polls));
  }

  Environment::Snapshot clone() const { return environment_->snapshot(); }
  void restore(const Environment::Snapshot& snapshot) { environment_->restore(snapshot); }

  void saveKeys(const std::filesystem::path& path) const {
    std::ostringstream text;
    writeKeyScript(text, environment_->episode().keyScript());
    // As the program writes its outputs: a script saved again over an
    // earlier one replaces it whole or not at all.
    std::optional<std::string> failure;
    try {
      OutputFile file(path.string(), "key script");
      file.write(text.view());
      if (!file.complete()) failure = file.failure();
    } catch (const OutputError& error) {
      failure = error.what();
    }
    if (failure) {
      PyErr_SetString(PyExc_OSError, failure->c_str());
      throw py::error_already_set();
    }
  }

  py::bytes hiscore() const {
    const std::vector<std::uint8_t>& bytes = environment_->episode().hiscore();
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
  }
  int seconds() const { return environment_->episode().seconds(); }
  std::uint64_t seed() const {
    if (!environment_->started()) throw std::logic_error("call reset() first");
    return environment_->seed();
  }
  std::int64_t steps() const { return environment_->steps(); }

 private:
  py::object observation() {
    py::array_t<double> state = stateOf(environment_->episode());
    if (!screen_) return state;
    py::dict both;
    both["state"] = std::move(state);
    both["screen"] = screenView();
    return both;
  }

  // The screen as the machine keeps it, made once: an episode is always
  // played, reset and restored in the same memory. The view keeps the
  // environment alive, not this object, so that nothing holds itself.
  const py::object& screenView() {
    if (!screenView_) {
      const auto pixels = environment_->episode().screen();
      py::capsule owner(new std::shared_ptr<Environment>(environment_),
                        [](void* kept) { delete static_cast<std::shared_ptr<Environment>*>(kept); });
      screenView_ = py::array(py::dtype::of<std::uint8_t>(), {Screen::height, Screen::width}, {Screen::width, 1},
                              pixels.data(), owner);
      screenView_.attr("setflags")(py::arg("write") = false);
    }
    return screenView_;
  }

  std::shared_ptr<Environment> environment_;
  bool screen_;
  std::uint64_t nextSeed_ = 0;
  py::object screenView_;
};

class VectorEnv {
 public:
  VectorEnv(int count, const EnvironmentOptions& options, bool screen) : batch_(count, options), screen_(screen) {}

  py::tuple reset(const std::optional<py::int_>& seed) {
    const std::uint64_t chosen = seed ? seedOf(*seed) : nextSeed_;
    nextSeed_ = chosen + static_cast<std::uint64_t>(batch_.size());
    Out out(batch_.size(), screen_);
    batch_.reset(chosen, out.spans);
    return py::make_tuple(out.observation(), out.info());
  }

  py::tuple step(const py::object& given) {
    const py::array array = py::array::ensure(given);
    // Whole numbers only: a cast would make an action of 1.5 a 1.
    if (!array || std::string_view("iub").find(array.dtype().kind()) == std::string_view::npos) {
      throw py::type_error("step takes whole numbers as actions");
    }
    if (array.ndim() != 1 || array.shape(0) != batch_.size()) {
      throw py::value_error("step takes one action for each of the " + std::to_string(batch_.size()) + " environments");
    }
    const auto numbers = py::array_t<long long, py::array::c_style | py::array::forcecast>::ensure(array);
    std::vector<Action> actions;
    actions.reserve(static_cast<std::size_t>(batch_.size()));
    for (const long long number : std::span(numbers.data(), static_cast<std::size_t>(numbers.size()))) {
      actions.push_back(actionOf(number));
    }
    Out out(batch_.size(), screen_);
    batch_.step(actions, out.spans);
    return py::make_tuple(out.observation(), out.rewards, out.terminated, out.truncated, out.info());
  }

  int size() const { return batch_.size(); }
  int threads() const { return batch_.threads(); }

 private:
  // The arrays a batch writes into, new for each call.
  struct Out {
    Out(int n, bool screen)
        : states({n, static_cast<int>(observationSize)}),
          screens(screen ? std::vector<py::ssize_t>{n, Screen::height, Screen::width} : std::vector<py::ssize_t>{0}),
          rewards(n),
          terminated(n),
          truncated(n),
          polls(n) {
      const auto rows = static_cast<std::size_t>(n);
      spans = {.observations = {states.mutable_data(), rows * observationSize},
               .screens = {screens.mutable_data(), screen ? rows * screenPixels : 0},
               .rewards = {rewards.mutable_data(), rows},
               .terminated = {terminated.mutable_data(), rows},
               .truncated = {truncated.mutable_data(), rows},
               .polls = {polls.mutable_data(), rows}};
    }
    py::object observation() const {
      if (spans.screens.empty()) return states;
      py::dict both;
      both["state"] = states;
      both["screen"] = screens;
      return both;
    }
    py::dict info() const {
      py::dict info;
      info["poll"] = polls;
      return info;
    }

    py::array_t<double> states;
    py::array_t<std::uint8_t> screens;
    py::array_t<double> rewards;
    py::array_t<bool> terminated;
    py::array_t<bool> truncated;
    py::array_t<std::int64_t> polls;
    BatchOut spans;
  };

  VectorEnvironment batch_;
  bool screen_;
  std::uint64_t nextSeed_ = 0;
};

}  // namespace
}  // namespace varlok

PYBIND11_MODULE(varlok, m) {
  using namespace varlok;
  m.doc() = "Varlok as an environment for bots and learning agents.";
  m.attr("ACTIONS") = py::make_tuple("none", "move left", "move right", "fire");
  m.attr("FIELDS") = fields();
  m.attr("OBSERVATION_SIZE") = observationSize;

  py::class_<Environment::Snapshot>(m, "Snapshot",
                                    "The whole machine and game of an Env at one step, from Env.clone().");

  py::class_<Env>(m, "Env", R"(One game at a time, stepped by action.

seconds: the seconds start-up reads (0-59), which seed the game's random
  numbers; None: each episode's seed % 60, so seeds 0-59 are all the games.
colour: the answer to the colour question.
screen: observations are {"state": ..., "screen": ...}, the screen a read-only
  view of the machine's 200x320 colour numbers (0-3) that changes as the game
  plays: copy it to keep it.
hiscore: the high-score file's bytes at the start of every episode; no file
  is touched.
max_steps: an episode is truncated after this many steps.
sticky: the chance that a step repeats the action before instead of the one
  asked for, drawn from a generator seeded by reset's seed.)")
      .def(py::init([](std::optional<int> seconds, bool colour, bool screen, const py::bytes& hiscore,
                       std::optional<std::int64_t> maxSteps,
                       double sticky) { return Env(optionsOf(seconds, colour, hiscore, maxSteps, sticky), screen); }),
           py::kw_only(), py::arg("seconds") = py::none(), py::arg("colour") = true, py::arg("screen") = false,
           py::arg("hiscore") = py::bytes(), py::arg("max_steps") = py::none(), py::arg("sticky") = 0.0)
      .def("reset", &Env::reset, py::kw_only(), py::arg("seed") = py::none(),
           "A new episode, played to its first player phase: (observation, info). seed: an int from 0; None is "
           "one more than the last (0 at first).")
      .def("step", &Env::step, py::arg("action"),
           "Types the action's key (0 none, 1 move left, 2 move right, 3 fire) and plays to the next player "
           "phase or game over: (observation, reward, terminated, truncated, info).")
      .def("clone", &Env::clone, "A snapshot of the whole machine and game.")
      .def("restore", &Env::restore, py::arg("snapshot"), "Goes on from a snapshot as its original would.")
      .def("save_keys", &Env::saveKeys, py::arg("path"),
           "Writes the episode as a key script for varlok --keys; it ends the program where the episode "
           "stopped.")
      .def_property_readonly("hiscore", &Env::hiscore, "The high-score file's bytes as they stand.")
      .def_property_readonly("seconds", &Env::seconds, "The episode's seconds.")
      .def_property_readonly("seed", &Env::seed, "The episode's seed.")
      .def_property_readonly("steps", &Env::steps, "The episode's steps so far.");

  py::class_<VectorEnv>(m, "VectorEnv", R"(A batch of Envs stepped together in C++ threads.

Environment i starts from seed + i, its later episodes from seeds n apart.
One whose episode ended starts its next episode at the following step: its
action is unused, its reward 0, its observation the new episode's first.
The options are Env's; screens are copied into one (n, 200, 320) array.)")
      .def(py::init([](int n, std::optional<int> seconds, bool colour, bool screen, const py::bytes& hiscore,
                       std::optional<std::int64_t> maxSteps, double sticky) {
             return std::make_unique<VectorEnv>(n, optionsOf(seconds, colour, hiscore, maxSteps, sticky), screen);
           }),
           py::arg("n"), py::kw_only(), py::arg("seconds") = py::none(), py::arg("colour") = true,
           py::arg("screen") = false, py::arg("hiscore") = py::bytes(), py::arg("max_steps") = py::none(),
           py::arg("sticky") = 0.0)
      .def("reset", &VectorEnv::reset, py::kw_only(), py::arg("seed") = py::none())
      .def("step", &VectorEnv::step, py::arg("actions"))
      .def_property_readonly("num_envs", &VectorEnv::size)
      .def_property_readonly("threads", &VectorEnv::threads, "Threads at work, the caller's included.");
}
