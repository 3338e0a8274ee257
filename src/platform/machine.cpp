#include "platform/machine.hpp"

#include <array>
#include <chrono>
#include <ctime>

#include "platform/costs.hpp"
#include "platform/failure.hpp"
#include "platform/memory_file.hpp"
#include "platform/time_of_day.hpp"

namespace varlok {

Machine::Machine(Host& host) : host_(&host) {}

void Machine::passFrames(GameTime time) {
  while (time >= nextFrame_) {
    now_ = nextFrame_;
    ++frame_;
    nextFrame_ = frameBoundary(frame_ + 1);
    sounded_.clear();
    speaker_.takeSounded(now_, sounded_);
    host_->frame(screen_, now_, sounded_, keyboard_);
  }
}

void Machine::finish(bool lingers) {
  sounded_.clear();
  speaker_.takeSounded(now_, sounded_);
  host_->finish(screen_, now_, sounded_, lingers);
}

// Display ---------------------------------------------------------------

void Machine::setTextMode() {
  charge(cost::operation);
  screen_.setTextMode();
}

void Machine::setGraphicsMode(int monochrome) {
  charge(cost::operation);
  screen_.setGraphicsMode(monochrome);
}

void Machine::clearScreen() {
  charge(cost::operation);
  screen_.clear();
}

void Machine::setTextColour(int colour) {
  charge(cost::operation);
  screen_.setTextColour(colour);
}

void Machine::setPalette(int background, int palette) {
  charge(cost::operation);
  screen_.setPalette(background, palette);
}

void Machine::locate(int row, int column) {
  charge(cost::operation);
  screen_.locate(row, column);
}

void Machine::printText(std::string_view text, bool endLine) {
  charge(cost::operation + cost::printedCharacter * static_cast<GameTime>(text.size()));
  screen_.printText(text, endLine);
}

void Machine::printNumber(float value, bool endLine) {
  charge(cost::operation + cost::printedCharacter * 8);
  screen_.printNumber(value, endLine);
}

void Machine::setPixel(int x, int y, int colour) {
  charge(cost::operation);
  screen_.setPixel(x, y, colour);
}

void Machine::drawLine(int x1, int y1, int x2, int y2, int colour) {
  charge(cost::operation);
  screen_.drawLine(x1, y1, x2, y2, colour);
}

void Machine::drawLine(int x2, int y2, int colour) {
  charge(cost::operation);
  screen_.drawLineTo(x2, y2, colour);
}

void Machine::fillBox(int x1, int y1, int x2, int y2, int colour) {
  charge(cost::operation);
  screen_.fillBox(x1, y1, x2, y2, colour);
}

void Machine::drawCircle(int cx, int cy, int radius, int colour) {
  charge(cost::operation);
  screen_.drawCircle(cx, cy, radius, colour);
}

void Machine::drawCircle(int cx, int cy, int radius, int colour, float start, float end) {
  charge(cost::operation);
  screen_.drawArc(cx, cy, radius, colour, start, end);
}

void Machine::floodFill(int x, int y, int paint, int border) {
  charge(cost::operation);
  screen_.floodFill(x, y, paint, border);
}

void Machine::captureImage(int x1, int y1, int x2, int y2, SpriteImage& image) {
  charge(cost::operation);
  screen_.captureImage(x1, y1, x2, y2, image);
}

void Machine::putImage(int x, int y, const SpriteImage& image) {
  charge(cost::putImageByte * image.packedSize());
  screen_.putImage(x, y, image);
}

// Sound -----------------------------------------------------------------

void Machine::queueSound(const SoundEntry& entry) {
  advanceTo(speaker_.readyAt(now_, music_.background));
  speaker_.queue(now_, entry);
}

void Machine::playTune(std::string_view tune) {
  charge(cost::operation);
  std::array<SoundEntry, 2> entries;
  for (const TuneCommand& command : tunes_.read(tune)) {
    const int count = playTuneCommand(command, music_, entries);
    for (int entry = 0; entry < count; ++entry) queueSound(entries[static_cast<std::size_t>(entry)]);
  }
}

void Machine::playTone(int hz, float ticks) {
  charge(cost::operation);
  const int units = toneUnits(hz, ticks);
  if (units == 0) {
    speaker_.stop(now_);
    return;
  }
  queueSound({hz, units});
}

// Keyboard --------------------------------------------------------------

std::string Machine::pollKey() {
  charge(cost::pollKey);
  return keyboard_.poll();
}

void Machine::flushKeyboard() {
  charge(cost::operation);
  keyboard_.flush();
}

// Clock and random numbers ------------------------------------------------

std::string Machine::timeOfDay() {
  charge(cost::operation);
  using namespace std::chrono;
  const auto wall = system_clock::now();
  const std::time_t t = system_clock::to_time_t(wall);
  std::tm local{};
  localtime_r(&t, &local);
  const std::int64_t hundredths = (local.tm_hour * 3600LL + local.tm_min * 60LL + local.tm_sec) * 100 +
                                  duration_cast<milliseconds>(wall.time_since_epoch()).count() % 1000 / 10;
  std::string text = formatTimeOfDay(hundredths);
  // --seconds: a replay reads the seconds it was recorded with.
  if (seconds_) {
    text[6] = static_cast<char>('0' + *seconds_ / 10);
    text[7] = static_cast<char>('0' + *seconds_ % 10);
  }
  secondsRead_ = (text[6] - '0') * 10 + (text[7] - '0');
  return text;
}

void Machine::seedRandom(RandomState& random, std::int16_t n) {
  charge(cost::operation);
  random.seed(n);
}

float Machine::nextRandom(RandomState& random) {
  charge(cost::operation);
  return random.next();
}

// Files -----------------------------------------------------------------

void Machine::openRecordFile(int file, const std::string& name, int recordLength) {
  charge(cost::operation);
  if (memoryFiles_.contains(name)) {
    if (recordLength < 1) throw MachineFailure(illegalFunctionCall);
    files_[file] = {nullptr, name, recordLength};
    return;
  }
  const auto placed = filePaths_.find(name);
  const std::string& path = placed == filePaths_.end() ? name : placed->second;
  files_[file] = {std::make_shared<RecordFile>(path, recordLength, *seam_), name, recordLength};
}

Machine::OpenFile& Machine::openFile(int file) {
  const auto open = files_.find(file);
  if (open == files_.end()) throw MachineFailure(illegalFunctionCall);
  return open->second;
}

void Machine::readRecord(int file, int record, std::span<std::uint8_t> buffer) {
  charge(cost::operation);
  const OpenFile& open = openFile(file);
  if (open.disk) {
    open.disk->read(record, buffer);
  } else {
    readMemoryRecord(memoryFiles_.at(open.name), open.recordLength, record, buffer);
  }
}

void Machine::writeRecord(int file, int record, std::span<const std::uint8_t> buffer, const KeepStored& keep) {
  charge(cost::operation);
  const OpenFile& open = openFile(file);
  if (open.disk) {
    open.disk->write(record, buffer, keep);
  } else {
    // A file in memory is this machine's alone: no other copy writes it.
    writeMemoryRecord(memoryFiles_.at(open.name), open.recordLength, record, buffer);
  }
}

// Waits and the end -------------------------------------------------------

void Machine::delay(int units) { charge(cost::operation + cost::delayUnit * units); }

void Machine::countingPause(int passes) { charge(cost::pausePass * passes); }

void Machine::endProgram(const std::string& why) {
  charge(cost::operation);
  throw ProgramEnd{why};
}

}  // namespace varlok
