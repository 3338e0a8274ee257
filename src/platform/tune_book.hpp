#pragma once
// The tunes a machine has played, each read once: the game plays the same few
// texts over and over, and reading one costs more than playing it.
//
// Readings never change once made, so copies of a machine (snapshots, the
// machines of a batch on other threads) share them; a copy that meets a new
// text makes its own list and leaves the others' alone.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tune.hpp"

namespace varlok {

class TuneBook {
 public:
  // Texts beyond this many are read at every play instead of kept, so that a
  // program making up tunes of its own cannot grow the book without end.
  static constexpr std::size_t capacity = 64;

  // The commands of `text`, valid until the next call.
  const std::vector<TuneCommand>& read(std::string_view text);

 private:
  struct Reading {
    std::string text;
    std::vector<TuneCommand> commands;
  };

  std::shared_ptr<const std::vector<Reading>> readings_ = std::make_shared<const std::vector<Reading>>();
  std::vector<TuneCommand> unkept_;
};

}  // namespace varlok
