/*
 * Runs one game environment for Python. A call that plays or reads the episode takes the
 * environment through take(), and reset() and step() then work without the interpreter's lock on
 * an array made beforehand, since Python objects may be touched only while holding it. A reset,
 * restore or load with a snapshot starts the episode that render(), saveKeys() and the first
 * screen() need. The window, if there is one, gets the frames of each reset and step, and is told
 * whenever the game time jumps. nextSeed_ links the episodes: a reset without a seed uses it.
 */
#include "python/env.hpp"

#include <pybind11/stl/filesystem.h>

#include <cmath>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "agent/screen_observation.hpp"
#include "host/files/output_file.hpp"
#include "platform/key_script.hpp"
#include "python/info_keys.hpp"

namespace varlok::python {
namespace {

// The picture render() gives: the 4:3 shape at 640x480.
constexpr int shownWidth = 640;
constexpr int shownHeight = 480;

std::vector<py::ssize_t> shapeOf(const Environment& environment) {
  std::vector<py::ssize_t> shape;
  for (const std::size_t n : environment.observationShape()) shape.push_back(static_cast<py::ssize_t>(n));
  return shape;
}

bool observesState(const Environment& environment) {
  return environment.options().observation.kind == ObservationKind::state;
}

}  // namespace

// The choice of dtype here must agree with the casts in bounds() and observeInto(), which take the
// array's raw memory as float for state observations and as bytes for all others.
ObservationLook::ObservationLook(const Environment& environment)
    : shape(shapeOf(environment)),
      dtype(observesState(environment) ? py::dtype::of<float>() : py::dtype::of<std::uint8_t>()) {}

py::array ObservationLook::make() const { return py::array(dtype, shape); }

// make() leaves the arrays unfilled, so each branch has to write all `count` elements of both.
py::tuple ObservationLook::bounds(const Environment& environment) const {
  py::array low = make();
  py::array high = make();
  const auto count = static_cast<std::size_t>(low.size());
  if (observesState(environment)) {
    auto* lows = static_cast<float*>(low.mutable_data());
    auto* highs = static_cast<float*>(high.mutable_data());
    std::size_t i = 0;
    // A stack of frames repeats the same fields, so the list is walked again until the array is
    // full. With 10 ranges and 4 frames, count is 40 and the list is walked 4 times. Only the
    // outer loop checks i, so count must be a whole multiple of the ranges in one walk.
    while (i < count) {
      for (const ObservationField& field : observationFields(environment.options().observation.fields)) {
        for (const Range& range : field.ranges) {
          lows[i] = range.low;
          highs[i++] = range.high;
        }
      }
    }
  } else {
    // The graphics screen's colour numbers are 0-3.
    const bool numbers = environment.options().observation.kind == ObservationKind::palette;
    std::fill_n(static_cast<std::uint8_t*>(low.mutable_data()), count, 0);
    std::fill_n(static_cast<std::uint8_t*>(high.mutable_data()), count, numbers ? 3 : 255);
  }
  return py::make_tuple(low, high);
}

// A single value gets a plain index and a list gets a slice with an exclusive end: offset 4 and
// count 3 give slice(4, 7, 1). The offsets are those within one frame.
py::dict fieldPlaces(StateFields fields) {
  py::dict places;
  for (const ObservationField& field : observationFields(fields)) {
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

// `data` must have room for observationSize() elements of the look's dtype, as an array from
// ObservationLook::make() has. No Python object is touched here, which is what lets callers run it
// without the interpreter's lock.
void observeInto(const Environment& environment, void* data) {
  const std::size_t size = environment.observationSize();
  if (observesState(environment)) {
    environment.observe(std::span(static_cast<float*>(data), size));
  } else {
    environment.observe(std::span(static_cast<std::uint8_t*>(data), size));
  }
}

// The whole script is put together in memory first, so the file is opened only once there is a
// complete text to write. The caller must hold the interpreter's lock, because the error is raised
// through Python's C API.
void saveKeyScript(const Episode& episode, const std::filesystem::path& path) {
  std::ostringstream text;
  writeKeyScript(text, episode.keyScript());
  // As the program writes its outputs: a script saved again over an
  // earlier one replaces it whole or not at all.
  std::optional<std::string> failure;
  // Both ways of failing, a false complete() and a thrown OutputError, end up in `failure`. The
  // OSError is raised after this block, when the OutputFile has already been destroyed.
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

// look_ is worked out from *environment_, so environment_ has to stay declared before it in the
// class: members are initialised in order of declaration, not in the order written here.
Env::Env(const Options& options)
    : environment_(std::make_shared<Environment>(options.environment)),
      look_(*environment_),
      renderMode_(options.renderMode) {
  // An absent render mode compares unequal to any string, so no window is opened for it. The
  // frames are kept only in this mode, for takeFrames() to hand to the window after each reset and
  // step.
  if (renderMode_ == "human") {
    try {
      window_ = std::make_unique<ShownWindow>();
    } catch (const std::exception& error) {
      throw py::value_error(std::string("render_mode 'human' needs a window: ") + error.what());
    }
    environment_->keepFrames(FramesKept::soundAndPictures);
  }
}

// Closing the window properly needs a machine whose screen can be shown last, and that exists only
// once an episode has started. After close() window_ is null and nothing is left to do.
Env::~Env() {
  if (window_ && environment_->started()) window_->close(environment_->episode().machine());
}

// Tries once and never waits. A waiting caller would still hold the interpreter's lock, which the
// thread inside step() needs back before it can let go of busy_, and both would hang. Python sees
// the logic_error as a RuntimeError.
std::unique_lock<std::mutex> Env::take() {
  std::unique_lock lock(busy_, std::try_to_lock);
  if (!lock.owns_lock()) throw std::logic_error("the Env is in use by another thread");
  return lock;
}

const Environment& Env::started() const {
  if (!environment_->started()) throw std::logic_error("call reset() first");
  return *environment_;
}

// After reset(7), a reset with None plays seed 8, the next one 9. The seed is checked and the
// array made before the environment is taken, so a bad seed changes nothing.
py::tuple Env::reset(py::handle seed) {
  const std::uint64_t chosen = seed.is_none() ? nextSeed_ : seedOf(seed);
  py::array observation = look_.make();
  void* data = observation.mutable_data();
  {
    const auto lock = take();
    // Declared after `lock` and so undone before it: the interpreter's lock is held again by the
    // time busy_ is released.
    const py::gil_scoped_release free;
    environment_->reset(chosen);
    observeInto(*environment_, data);
    if (window_) {
      // The new episode's game time starts over, so the window must learn the new starting point
      // before it is given the frames, or they would be placed at the wrong time.
      window_->restart(environment_->episode().machine().now());
      window_->show(environment_->takeFrames());
    }
  }
  // Set only after the reset has succeeded; one that throws leaves the next seed as it was. The
  // unsigned sum wraps, so the largest seed is followed by 0.
  nextSeed_ = chosen + 1;
  const Episode& episode = environment_->episode();
  const InfoKeys& keys = infoKeys();
  py::dict info;
  info[keys.poll] = episode.machine().polls();
  info[keys.lives] = episode.guns();
  info[keys.seconds] = episode.seconds();
  info[keys.seed] = chosen;
  return py::make_tuple(std::move(observation), std::move(info));
}

py::tuple Env::step(py::handle action) {
  // Converted before anything is taken or played: an invalid action leaves the game where it was.
  const Action chosen = actionOf(action);
  py::array observation = look_.make();
  void* data = observation.mutable_data();
  Transition t;
  {
    const auto lock = take();
    const py::gil_scoped_release free;
    t = environment_->step(chosen);
    observeInto(*environment_, data);
    if (window_) window_->show(environment_->takeFrames());
  }
  const InfoKeys& keys = infoKeys();
  py::dict info;
  info[keys.poll] = t.polls;
  info[keys.lives] = environment_->episode().guns();
  info[keys.gunLost] = t.gunsLost > 0;
  if (environment_->options().playsOn) info[keys.gameOver] = t.gameOver;
  if (t.terminated || t.truncated) {
    // As the usual wrapper that records episodes: return, length and time.
    py::dict episode;
    episode[keys.r] = environment_->episodeReturn();
    episode[keys.l] = environment_->steps();
    // Rounds to whole microseconds: 1.23456789 becomes 1.234568.
    episode[keys.t] = std::round(environment_->episodeTime() * 1e6) / 1e6;
    info[keys.episode] = std::move(episode);
  }
  return py::make_tuple(std::move(observation), static_cast<double>(t.reward), t.terminated, t.truncated,
                        std::move(info));
}

// In the mode 'human' this gives None too, because reset() and step() have already passed the
// frames to the window.
py::object Env::render() {
  if (renderMode_ != "rgb_array") return py::none();
  py::array_t<std::uint8_t> picture({shownHeight, shownWidth, 3});
  const auto lock = take();
  renderShown(started().episode().machine(), shownWidth, shownHeight,
              std::span(picture.mutable_data(), static_cast<std::size_t>(picture.size())));
  return picture;
}

// Ends the window only; the environment and its episode stay. A second call finds window_ null and
// does nothing.
void Env::close() {
  const auto lock = take();
  if (window_ && environment_->started()) window_->close(environment_->episode().machine());
  window_.reset();
}

Environment::Snapshot Env::clone(bool includeRng) {
  const auto lock = take();
  return environment_->snapshot(includeRng);
}

// nextSeed_ is left alone, so a later reset without a seed goes on from this Env's own count. The
// window is told the snapshot's time, which may lie before or after the present one.
void Env::restore(const Environment::Snapshot& snapshot) {
  const auto lock = take();
  environment_->restore(snapshot);
  if (window_) window_->restart(environment_->episode().machine().now());
}

void Env::saveKeys(const std::filesystem::path& path) {
  const auto lock = take();
  saveKeyScript(started().episode(), path);
}

py::tuple Env::state() {
  const auto lock = take();
  if (!environment_->started()) return py::make_tuple(nextSeed_, py::none());
  const std::vector<std::uint8_t> bytes = snapshotToBytes(environment_->snapshot());
  return py::make_tuple(nextSeed_, py::bytes(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Takes the pair that state() made. None as the second item means there was no episode yet, and
// then only the next seed is set.
void Env::load(const py::tuple& state) {
  const auto lock = take();
  nextSeed_ = state[0].cast<std::uint64_t>();
  if (state[1].is_none()) return;
  // The view points into the bytes object, which stays alive through the reference held by the
  // `state` tuple, not through the temporary made by the cast.
  const std::string_view data = state[1].cast<py::bytes>();
  environment_->restore(snapshotFromBytes({reinterpret_cast<const std::uint8_t*>(data.data()), data.size()}));
  if (window_) window_->restart(environment_->episode().machine().now());
}

py::bytes Env::hiscore() {
  const auto lock = take();
  const std::vector<std::uint8_t> bytes = started().episode().hiscore();
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

int Env::seconds() {
  const auto lock = take();
  return started().episode().seconds();
}

std::uint64_t Env::seed() {
  const auto lock = take();
  return started().seed();
}

std::int64_t Env::steps() {
  const auto lock = take();
  return environment_->steps();
}

int Env::lives() {
  const auto lock = take();
  return started().episode().guns();
}

// The screen as the machine keeps it, made once: an episode is always
// played, reset and restored in the same memory. The view keeps the
// environment alive, not this object, so that nothing holds itself.
py::object Env::screen() {
  if (!screenView_) {
    const auto lock = take();
    const auto pixels = started().episode().screen();
    // The capsule owns a shared_ptr of its own on the heap. It is deleted when the last array
    // based on it goes, so a view kept by the caller outlives this Env without dangling.
    py::capsule owner(new std::shared_ptr<Environment>(environment_),
                      [](void* kept) { delete static_cast<std::shared_ptr<Environment>*>(kept); });
    // One byte a pixel, row after row: with 320 columns, row 2, column 5 lies at byte 2 * 320 + 5
    // = 645. Passing an owner makes NumPy use this memory instead of copying it.
    screenView_ = py::array(py::dtype::of<std::uint8_t>(), {Screen::height, Screen::width}, {Screen::width, 1},
                            pixels.data(), owner);
    // Writing through the view would change the machine's own screen memory.
    screenView_.attr("setflags")(py::arg("write") = false);
  }
  return screenView_;
}

py::dict Env::fields() const { return fieldPlaces(environment_->options().observation.fields); }

py::tuple Env::observationShape() const {
  py::tuple shape(look_.shape.size());
  for (std::size_t i = 0; i < look_.shape.size(); ++i) shape[i] = look_.shape[i];
  return shape;
}

}  // namespace varlok::python
