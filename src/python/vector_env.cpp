/*
 * Runs a batch of environments for Python, with one row in each array for each environment. Every
 * reset or step makes a fresh Rows, whose memory the batch fills through the spans in `out`, and
 * whose arrays then go to the caller without a copy. step() does this in one call; send() parks
 * the Rows in sent_ while the batch works, and recv() collects it. Arguments are turned into C++
 * values before the batch is taken, and the long waits happen without the interpreter's lock.
 */
#include "python/vector_env.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "python/info_keys.hpp"

namespace varlok::python {
namespace {

// Given no owner, NumPy copies the values, so the result does not depend on the life of the vector
// behind the span.
template <class T>
py::array_t<T> arrayOf(std::span<const T> values) {
  return py::array_t<T>(static_cast<py::ssize_t>(values.size()), values.data());
}

py::array_t<bool> arrayOf(const bool* values, std::size_t count) {
  return py::array_t<bool>(static_cast<py::ssize_t>(count), values);
}

}  // namespace

// The memory of one reset or step. The NumPy members are handed to Python as they are, while the
// plain vectors are copied into arrays only if info() or reset() needs them. A Rows must live
// until the batch has finished writing, since `out` merely points into it.
struct VectorEnv::Rows {
  Rows(int n, const ObservationLook& look)
      : count(static_cast<std::size_t>(n)),
        observations(look.dtype, shapeFor(n, look)),
        rewards(n),
        terminated(n),
        truncated(n),
        polls(n),
        guns(n),
        gunLost(n),
        returns(count),
        lengths(count),
        times(count),
        began(new bool[count]{}),
        seeds(count) {
    // Comparing identity is enough, as NumPy keeps a single object for each built-in dtype and the
    // look got its own from the same call.
    const bool state = look.dtype.is(py::dtype::of<float>());
    const auto size = static_cast<std::size_t>(observations.size());
    // Just one of states and pictures gets memory; the other stays an empty span.
    out = {.states = state ? std::span(static_cast<float*>(observations.mutable_data()), size) : std::span<float>(),
           .pictures = state ? std::span<std::uint8_t>()
                             : std::span(static_cast<std::uint8_t*>(observations.mutable_data()), size),
           .rewards = {rewards.mutable_data(), count},
           .terminated = {terminated.mutable_data(), count},
           .truncated = {truncated.mutable_data(), count},
           .polls = {polls.mutable_data(), count},
           .guns = {guns.mutable_data(), count},
           .gunLost = {gunLost.mutable_data(), count},
           .returns = returns,
           .lengths = lengths,
           .times = times,
           .began = {began.get(), count},
           .seeds = seeds};
  }

  // Puts the batch in front: 8 environments with a look of (200, 320) give (8, 200, 320).
  static std::vector<py::ssize_t> shapeFor(int n, const ObservationLook& look) {
    std::vector<py::ssize_t> shape{n};
    shape.insert(shape.end(), look.shape.begin(), look.shape.end());
    return shape;
  }

  // The info of the rows: the counts of every environment, the episodes
  // that ended and the seeds of those that began, each with its mask, as
  // batches of environments give them.
  py::dict info() const {
    const InfoKeys& keys = infoKeys();
    py::dict info;
    info[keys.poll] = polls;
    info[keys.lives] = guns;
    info[keys.gunLost] = gunLost;
    const bool* stopped = terminated.data();
    const bool* cut = truncated.data();
    // The episode entry appears only if at least one row terminated or was truncated. It has a
    // value for every row, and the mask tells which of them belong to an episode that has ended.
    if (std::any_of(stopped, stopped + count, std::identity{}) || std::any_of(cut, cut + count, std::identity{})) {
      py::array_t<bool> ended(static_cast<py::ssize_t>(count));
      std::vector<double> rounded(times);
      for (std::size_t i = 0; i < count; ++i) {
        ended.mutable_data()[i] = stopped[i] || cut[i];
        rounded[i] = std::round(times[i] * 1e6) / 1e6;
      }
      py::dict episode;
      episode[keys.r] = arrayOf<double>(returns);
      episode[keys.l] = arrayOf<std::int64_t>(lengths);
      episode[keys.t] = arrayOf<double>(rounded);
      info[keys.episode] = std::move(episode);
      info[keys.episodeMask] = std::move(ended);
    }
    if (std::any_of(began.get(), began.get() + count, std::identity{})) {
      info[keys.seed] = arrayOf<std::uint64_t>(seeds);
      info[keys.seedMask] = arrayOf(began.get(), count);
    }
    return info;
  }

  // Has to stay the first member, because the initialisers of the vectors and of `began` use it.
  std::size_t count;
  py::array observations;
  py::array_t<double> rewards;
  py::array_t<bool> terminated;
  py::array_t<bool> truncated;
  py::array_t<std::int64_t> polls;
  py::array_t<std::int32_t> guns;
  py::array_t<bool> gunLost;
  std::vector<double> returns;
  std::vector<std::int64_t> lengths;
  std::vector<double> times;
  // An array of real bools, since std::vector<bool> packs its bits and cannot be viewed as a span
  // of bool.
  std::unique_ptr<bool[]> began;
  std::vector<std::uint64_t> seeds;
  BatchOut out;
};

// The look is taken from prototype_, a single environment made with the same options, so
// prototype_ must be declared before look_ in the class.
VectorEnv::VectorEnv(int count, const Options& options)
    : count_(count),
      prototype_(options.environment),
      look_(prototype_),
      batch_(std::make_unique<VectorEnvironment>(count, options.environment)) {
  if (options.renderMode) throw py::value_error("a VectorEnv renders nothing: its environments have no render_mode");
}

// Defined here, where Rows is a complete type, as destroying the unique_ptr in sent_ requires.
VectorEnv::~VectorEnv() = default;

std::unique_lock<std::mutex> VectorEnv::take() {
  std::unique_lock lock(busy_, std::try_to_lock);
  if (!lock.owns_lock()) throw std::logic_error("the VectorEnv is in use by another thread");
  return lock;
}

// To be called with the lock from take() held, since close() may otherwise remove the batch while
// the reference is in use.
VectorEnvironment& VectorEnv::batch() {
  if (!batch_) throw std::logic_error("the VectorEnv is closed");
  return *batch_;
}

int VectorEnv::threads() {
  const auto lock = take();
  return batch().threads();
}

py::tuple VectorEnv::observationShape() const {
  py::tuple shape(look_.shape.size());
  for (std::size_t i = 0; i < look_.shape.size(); ++i) shape[i] = look_.shape[i];
  return shape;
}

// Mask and seeds are fully checked before the batch is taken, so a wrong one in the last place
// still leaves every environment untouched.
py::tuple VectorEnv::reset(py::handle seed, py::handle mask) {
  const auto n = static_cast<std::size_t>(count_);
  const std::string each = "for each of the " + std::to_string(count_) + " environments";
  std::unique_ptr<bool[]> which;
  if (!mask.is_none()) {
    const auto sequence = py::reinterpret_borrow<py::object>(mask);
    if (!PySequence_Check(mask.ptr()) || py::len(sequence) != n) throw py::value_error("reset_mask: a flag " + each);
    which.reset(new bool[n]);
    for (std::size_t i = 0; i < n; ++i) which[i] = flagOf(sequence[py::int_(i)], "each of reset_mask");
  }
  // None for an environment: its next seed, as its next episode would take.
  std::vector<std::optional<std::uint64_t>> given(n);
  if (isInteger(seed)) {
    const std::uint64_t first = seedOf(seed);
    // One int is spread over the batch: 10 for 4 environments gives 10, 11, 12 and 13. The
    // unsigned sum wraps to 0 past the largest seed.
    for (std::size_t i = 0; i < n; ++i) given[i] = first + i;
  } else if (!seed.is_none()) {
    // A string is a sequence as well and could have the right length, so it is refused by its
    // type.
    if (!PySequence_Check(seed.ptr()) || py::isinstance<py::str>(seed) || py::len(seed) != n) {
      throw py::type_error("seed: None, an int, or a seed " + each);
    }
    const auto seeds = py::reinterpret_borrow<py::sequence>(seed);
    for (std::size_t i = 0; i < n; ++i) {
      if (!seeds[i].is_none()) given[i] = seedOf(seeds[i]);
    }
  }
  auto rows = std::make_unique<Rows>(count_, look_);
  {
    const auto lock = take();
    VectorEnvironment& environments = batch();
    std::vector<std::uint64_t> seeds(n);
    for (std::size_t i = 0; i < n; ++i) {
      const int at = static_cast<int>(i);
      const bool began = environments.at(at).started();
      // Without a given seed, an environment moves on by the batch's size: 4 environments at 10 to
      // 13 go to 14 to 17, so no seed is played twice. Before its first episode an environment
      // takes its index, 0 to 3.
      seeds[i] = given[i].value_or(began ? environments.at(at).seed() + n : i);
    }
    const py::gil_scoped_release free;
    // An empty span stands for no mask.
    environments.reset(seeds, which ? std::span<const bool>(which.get(), n) : std::span<const bool>(), rows->out);
  }
  const InfoKeys& keys = infoKeys();
  py::dict info;
  info[keys.poll] = rows->polls;
  info[keys.lives] = rows->guns;
  info[keys.seed] = arrayOf<std::uint64_t>(rows->seeds);
  info[keys.seedMask] = arrayOf(rows->began.get(), n);
  return py::make_tuple(rows->observations, std::move(info));
}

py::tuple VectorEnv::stepped(Rows& rows) const {
  return py::make_tuple(rows.observations, rows.rewards, rows.terminated, rows.truncated, rows.info());
}

py::tuple VectorEnv::step(py::handle actions) {
  const std::vector<Action> chosen = actionsOf(actions, count_);
  Rows rows(count_, look_);
  {
    const auto lock = take();
    VectorEnvironment& environments = batch();
    const py::gil_scoped_release free;
    environments.step(chosen, rows.out);
  }
  return stepped(rows);
}

// sent_ is set only after the batch has accepted the step. The Rows sits on the heap because it
// must outlast this call: the batch writes into it until receive().
void VectorEnv::send(py::handle actions) {
  const std::vector<Action> chosen = actionsOf(actions, count_);
  auto rows = std::make_unique<Rows>(count_, look_);
  const auto lock = take();
  batch().send(chosen, rows->out);
  sent_ = std::move(rows);
}

py::tuple VectorEnv::recv() {
  std::unique_ptr<Rows> rows;
  {
    const auto lock = take();
    VectorEnvironment& environments = batch();
    if (!sent_) throw std::logic_error("no step was sent: call send(actions) first");
    // Moving the Rows out clears sent_, so a second recv() raises, while the local pointer keeps
    // the memory alive as receive() waits for the results.
    rows = std::move(sent_);
    const py::gil_scoped_release free;
    environments.receive();
  }
  return stepped(*rows);
}

void VectorEnv::close() {
  const auto lock = take();
  // A step still under way must be received before its Rows goes, or the threads would write into
  // freed memory. The inner block ends first, so the interpreter's lock is held again when
  // sent_.reset() drops the NumPy arrays.
  if (batch_ && sent_) {
    const py::gil_scoped_release free;
    batch_->receive();
  }
  sent_.reset();
  const py::gil_scoped_release free;
  // From here on batch() throws; closing again finds both pointers null and does nothing.
  batch_.reset();
}

void VectorEnv::saveKeys(int environment, const std::filesystem::path& path) {
  const auto lock = take();
  // Negative numbers do not count from the end as in a Python list: with 4 environments only 0 to
  // 3 pass.
  if (environment < 0 || environment >= count_) {
    throw py::index_error("environment " + std::to_string(environment) + ": the batch has 0 to " +
                          std::to_string(count_ - 1));
  }
  const Environment& chosen = batch().at(environment);
  if (!chosen.started()) throw std::logic_error("call reset() first");
  saveKeyScript(chosen.episode(), path);
}

}  // namespace varlok::python
