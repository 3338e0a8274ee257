/*
 * Searches at most 64 kept texts one by one; a missing text is read, and kept while there is room.
 */
#include "platform/tune_book.hpp"

namespace varlok {

const std::vector<TuneCommand>& TuneBook::read(std::string_view text) {
  for (const Reading& reading : *readings_) {
    if (reading.text == text) return reading.commands;
  }
  if (readings_->size() == capacity) {
    unkept_ = readTune(text);
    return unkept_;
  }
  auto grown = std::make_shared<std::vector<Reading>>(*readings_);
  grown->push_back({std::string(text), readTune(text)});
  // Other holders of the old list keep it unchanged.
  readings_ = std::move(grown);
  return readings_->back().commands;
}

}  // namespace varlok
