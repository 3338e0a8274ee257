#pragma once
// varlok.VectorEnv's core: a batch of environments stepped together on C++
// threads, without the interpreter's lock; each call returns new arrays
// with one row an environment. The package's VectorEnv adds the spaces and
// gymnasium's base class.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "agent/vector_environment.hpp"
#include "python/arguments.hpp"
#include "python/env.hpp"

namespace varlok::python {

class VectorEnv {
 public:
  VectorEnv(int count, const Options& options);
  ~VectorEnv();
  VectorEnv(const VectorEnv&) = delete;
  VectorEnv& operator=(const VectorEnv&) = delete;

  // `seed`: None (environment i from i at first, later from its last
  // seed + size(), as its next episode would be), an int (environment i
  // from seed + i) or one seed (or None) an environment; `mask`: None, or
  // which environments start anew.
  py::tuple reset(py::handle seed, py::handle mask);
  py::tuple step(py::handle actions);
  void send(py::handle actions);
  py::tuple recv();
  void close();
  void saveKeys(int environment, const std::filesystem::path& path);

  int size() const { return count_; }
  int threads();
  py::tuple observationShape() const;
  py::dtype observationDtype() const { return look_.dtype; }
  py::tuple observationBounds() const { return look_.bounds(prototype_); }

 private:
  // The arrays a call returns and the rows the batch writes into them.
  struct Rows;

  std::unique_lock<std::mutex> take();
  VectorEnvironment& batch();
  py::tuple stepped(Rows& rows) const;

  int count_;
  Environment prototype_;  // the environments' options, for their look
  ObservationLook look_;
  std::unique_ptr<VectorEnvironment> batch_;  // none once closed
  std::unique_ptr<Rows> sent_;
  std::mutex busy_;
};

}  // namespace varlok::python
