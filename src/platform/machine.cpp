/*
 * Runs the emulated machine's operations against one game clock. An operation typically returns at
 * once when the run is over, charges its cost, then acts on the screen, speaker, keyboard or
 * files; a refusal they hand back goes to fail, which ends the run. Charging moves now_ and, when
 * it reaches a frame boundary, enters passFrames, which queues frames or drops their sound. Since
 * a drawing operation charges before it draws, a frame crossed on the way shows the screen as it
 * stood before. save and load carry the run through a byte stream in one fixed order.
 */
#include "platform/machine.hpp"

#include <array>
#include <chrono>
#include <ctime>

#include "platform/costs.hpp"
#include "platform/memory_file.hpp"
#include "platform/time_of_day.hpp"

namespace varlok {

// Steps through the boundaries one by one, so a charge that crosses three of them makes three
// frames. A time equal to a boundary counts as crossing it. advanceTo covers what remains after
// the last boundary.
void Machine::passFrames(GameTime time) {
  while (time >= nextFrame_) {
    // The clock must stand on the boundary itself, because the frame's stamp and the cut in the
    // sound are both taken from now_.
    now_ = nextFrame_;
    ++frame_;
    nextFrame_ = frameBoundary(frame_ + 1);
    if (kept_ == FramesKept::none) {
      // Nobody takes the sound, but the speaker lets go of what has sounded.
      unkeptSound_.clear();
      speaker_.takeSounded(now_, unkeptSound_);
      continue;
    }
    // At capacity the oldest frame goes before the new one is added, so the queue holds at most
    // frameCapacity frames.
    if (frames_.size() == frameCapacity) frames_.erase(frames_.begin());
    Frame& frame = frames_.emplace_back();
    frame.at = now_;
    speaker_.takeSounded(now_, frame.sound);
    // With sound alone kept, the frame's screen is left as it was constructed and no copy is made.
    if (kept_ == FramesKept::soundAndPictures) frame.screen = picture();
  }
}

// Frames between which the screen did not change share one immutable copy. This relies on the
// screen's version changing whenever its picture does.
std::shared_ptr<const Screen> Machine::picture() {
  if (!picture_ || picture_->version() != screen_.version()) picture_ = std::make_shared<const Screen>(screen_);
  return picture_;
}

// Takes the sound out of the speaker without moving the clock, and copies the screen whatever
// kept_ says.
Frame Machine::lastFrame() {
  Frame frame;
  frame.at = now_;
  speaker_.takeSounded(now_, frame.sound);
  frame.screen = std::make_shared<const Screen>(screen_);
  return frame;
}

// The first end stands: a later failure neither replaces it nor prints. The message goes straight
// to screen_, since printText of this class does nothing once end_ is set.
void Machine::fail(Refusal message, std::string detail) {
  if (!running()) return;
  failure_ = MachineFailure{message, std::move(detail)};
  end_ = End::error;
  // The machine prints its message where the cursor stands.
  screen_.printText(message, true);
}

// Snapshots --------------------------------------------------------------

namespace {

// Which file is open under a number, as a snapshot names it.
struct OpenName {
  std::string name;
  int recordLength = 0;
};

// One template serves both directions: saving passes a const OpenName, loading a mutable one. The
// constraint keeps it from matching other types.
template <class Archive, class Open>
requires std::same_as<std::remove_const_t<Open>, OpenName>
void transfer(Archive& a, Open& open) { a(open.name), a(open.recordLength); }

}  // namespace

// The order of the fields is the format, so a change here needs the same change in load. Open
// files go out as number, name and record length, never as handles.
void Machine::save(ByteWriter& out, bool withRecording) const {
  out(now_), out(frame_), out(nextFrame_), out(screen_), out(speaker_), out(music_);
  transfer(out, keyboard_, withRecording);
  out(end_), out(failure_), out(secondsRead_), out(memoryFiles_);
  std::map<int, OpenName> open;
  for (const auto& [number, file] : files_) open[number] = {file.name, file.recordLength};
  out(open);
}

// Reads into a copy, which already holds this machine's set-up for whatever the stream does not
// carry. Returning false at any point therefore leaves the machine untouched.
bool Machine::load(ByteReader& in, bool withRecording) {
  Machine loaded = *this;
  in(loaded.now_), in(loaded.frame_), in(loaded.nextFrame_), in(loaded.screen_), in(loaded.speaker_), in(loaded.music_);
  transfer(in, loaded.keyboard_, withRecording);
  in(loaded.end_), in(loaded.failure_), in(loaded.secondsRead_), in(loaded.memoryFiles_);
  std::map<int, OpenName> open;
  in(open);
  if (in.failed()) return false;
  loaded.files_.clear();
  for (const auto& [number, file] : open) {
    // Looked up in this machine's own table, as the copy's has just been cleared. A disk file
    // already open under the same number, name and record length is shared instead of opened
    // again.
    const auto same = files_.find(number);
    // The files in memory are those just read, and they come before the disk. A null disk pointer
    // marks such a file from here on.
    if (loaded.memoryFiles_.contains(file.name)) {
      loaded.files_[number] = {nullptr, file.name, file.recordLength};
    } else if (same != files_.end() && same->second.disk && same->second.name == file.name &&
               same->second.recordLength == file.recordLength) {
      loaded.files_[number] = same->second;
    } else {
      const auto placed = filePaths_.find(file.name);
      auto disk = std::make_shared<RecordFile>(placed == filePaths_.end() ? file.name : placed->second,
                                               file.recordLength, *seam_);
      if (disk->openFailure()) return false;
      loaded.files_[number] = {std::move(disk), file.name, file.recordLength};
    }
  }
  loaded.frames_.clear();
  // The cached picture is matched by version alone, so one taken from the replaced screen must not
  // survive.
  loaded.picture_.reset();
  *this = std::move(loaded);
  return true;
}

// Display ---------------------------------------------------------------

void Machine::setTextMode() {
  if (!running()) return;
  charge(cost::operation);
  screen_.setTextMode();
}

void Machine::setGraphicsMode(int monochrome) {
  if (!running()) return;
  charge(cost::operation);
  // refuse does nothing with a null result and ends the run with any other, so a refused call has
  // still been charged.
  refuse(screen_.setGraphicsMode(monochrome));
}

void Machine::clearScreen() {
  if (!running()) return;
  charge(cost::operation);
  screen_.clear();
}

void Machine::setTextColour(int colour) {
  if (!running()) return;
  charge(cost::operation);
  refuse(screen_.setTextColour(colour));
}

void Machine::setPalette(int background, int palette) {
  if (!running()) return;
  charge(cost::operation);
  refuse(screen_.setPalette(background, palette));
}

void Machine::locate(int row, int column) {
  if (!running()) return;
  charge(cost::operation);
  refuse(screen_.locate(row, column));
}

void Machine::printText(std::string_view text, bool endLine) {
  if (!running()) return;
  // Ten characters cost one operation and ten times printedCharacter; ending the line adds
  // nothing.
  charge(cost::operation + cost::printedCharacter * static_cast<GameTime>(text.size()));
  screen_.printText(text, endLine);
}

void Machine::printNumber(float value, bool endLine) {
  if (!running()) return;
  // Charged as eight characters however many the number really prints.
  charge(cost::operation + cost::printedCharacter * 8);
  screen_.printNumber(value, endLine);
}

void Machine::setPixel(int x, int y, int colour) {
  if (!running()) return;
  charge(cost::operation);
  refuse(screen_.setPixel(x, y, colour));
}

void Machine::drawLine(int x1, int y1, int x2, int y2, int colour) {
  if (!running()) return;
  charge(cost::operation);
  refuse(screen_.drawLine(x1, y1, x2, y2, colour));
}

void Machine::drawLine(int x2, int y2, int colour) {
  if (!running()) return;
  charge(cost::operation);
  // No starting point is passed, so the line begins from what the screen itself remembers.
  refuse(screen_.drawLineTo(x2, y2, colour));
}

void Machine::fillBox(int x1, int y1, int x2, int y2, int colour) {
  if (!running()) return;
  charge(cost::operation);
  refuse(screen_.fillBox(x1, y1, x2, y2, colour));
}

void Machine::drawCircle(int cx, int cy, int radius, int colour) {
  if (!running()) return;
  charge(cost::operation);
  refuse(screen_.drawCircle(cx, cy, radius, colour));
}

void Machine::drawCircle(int cx, int cy, int radius, int colour, float start, float end) {
  if (!running()) return;
  charge(cost::operation);
  refuse(screen_.drawArc(cx, cy, radius, colour, start, end));
}

void Machine::floodFill(int x, int y, int paint, int border) {
  if (!running()) return;
  charge(cost::operation);
  refuse(screen_.floodFill(x, y, paint, border));
}

void Machine::captureImage(int x1, int y1, int x2, int y2, SpriteImage& image) {
  if (!running()) return;
  charge(cost::operation);
  refuse(screen_.captureImage(x1, y1, x2, y2, image));
}

void Machine::putImage(int x, int y, const SpriteImage& image) {
  if (!running()) [[unlikely]]
    return;
  // The cost follows the image's packed size alone, without the fixed operation charge.
  charge(cost::putImageByte * image.packedSize());
  refuse(screen_.putImage(x, y, image));
}

// Sound -----------------------------------------------------------------

void Machine::queueSound(const SoundEntry& entry) {
  // Waits in game time until the speaker can take the entry, which may cross frames. A ready time
  // already past changes nothing, and now_ is read afresh for the queueing below.
  advanceTo(speaker_.readyAt(now_, music_.background));
  speaker_.queue(now_, entry);
}

void Machine::playTune(std::string_view tune) {
  if (!running()) return;
  charge(cost::operation);
  std::array<SoundEntry, 2> entries;
  for (const TuneCommand& command : tunes_.read(tune)) {
    // A command fills at most two entries and may also change music_, which lasts from one tune to
    // the next. A negative count refuses the tune, though entries from earlier commands stay
    // queued.
    const int count = playTuneCommand(command, music_, entries);
    if (count < 0) return fail(illegalFunctionCall);
    for (int entry = 0; entry < count; ++entry) queueSound(entries[static_cast<std::size_t>(entry)]);
  }
}

void Machine::playTone(int hz, float ticks) {
  if (!running()) return;
  charge(cost::operation);
  // Negative units are refused, zero silences the speaker at once, and a positive length is queued
  // like a note.
  const int units = toneUnits(hz, ticks);
  if (units < 0) return fail(illegalFunctionCall);
  if (units == 0) {
    speaker_.stop(now_);
    return;
  }
  queueSound({hz, units});
}

// Keyboard --------------------------------------------------------------

std::optional<std::string> Machine::pollKey() {
  if (!running()) return std::nullopt;
  charge(cost::pollKey);
  std::optional<std::string> key = keyboard_.poll();
  // An empty optional means the poll limit, not that no key is waiting; the latter must come back
  // as a value.
  if (!key) end_ = End::maxPolls;
  return key;
}

void Machine::flushKeyboard() {
  if (!running()) return;
  charge(cost::operation);
  keyboard_.flush();
}

// Clock and random numbers ------------------------------------------------

std::string Machine::timeOfDay() {
  if (!running()) return formatTimeOfDay(0);
  charge(cost::operation);
  using namespace std::chrono;
  const auto wall = system_clock::now();
  const std::time_t t = system_clock::to_time_t(wall);
  std::tm local{};
  localtime_r(&t, &local);
  // Hundredths since local midnight: 13:05:09.870 gives 47109 * 100 + 87 = 4710987.
  const std::int64_t hundredths = (local.tm_hour * 3600LL + local.tm_min * 60LL + local.tm_sec) * 100 +
                                  duration_cast<milliseconds>(wall.time_since_epoch()).count() % 1000 / 10;
  std::string text = formatTimeOfDay(hundredths);
  // --seconds: a replay reads the seconds it was recorded with.
  if (seconds_) {
    // Overwrites the two seconds digits of the text, so 37 becomes '3' and '7'. The value must lie
    // in 0 to 99 to give digits.
    text[6] = static_cast<char>('0' + *seconds_ / 10);
    text[7] = static_cast<char>('0' + *seconds_ % 10);
  }
  // Read back from the finished text, so it matches what the caller sees whether the seconds were
  // given or came from the clock.
  secondsRead_ = (text[6] - '0') * 10 + (text[7] - '0');
  return text;
}

void Machine::seedRandom(RandomState& random, std::int16_t n) {
  if (!running()) return;
  charge(cost::operation);
  random.seed(n);
}

// After the end the caller's random state does not advance.
float Machine::nextRandom(RandomState& random) {
  if (!running()) return 0.0f;
  charge(cost::operation);
  return random.next();
}

// Files -----------------------------------------------------------------

void Machine::openRecordFile(int file, const std::string& name, int recordLength) {
  if (!running()) return;
  charge(cost::operation);
  if (recordLength < 1) return fail(illegalFunctionCall);
  // Files held in memory take precedence, so no path is looked up for them. Opening a number
  // already in use replaces its entry.
  if (memoryFiles_.contains(name)) {
    files_[file] = {nullptr, name, recordLength};
    return;
  }
  const auto placed = filePaths_.find(name);
  const std::string& path = placed == filePaths_.end() ? name : placed->second;
  auto disk = std::make_shared<RecordFile>(path, recordLength, *seam_);
  if (const auto& failed = disk->openFailure()) return fail(failed->message.c_str(), failed->detail);
  // Keeps the name the game used rather than the path, since snapshots identify files by it.
  files_[file] = {std::move(disk), name, recordLength};
}

Machine::OpenFile* Machine::openFile(int file) {
  const auto open = files_.find(file);
  return open == files_.end() ? nullptr : &open->second;
}

void Machine::readRecord(int file, int record, std::span<std::uint8_t> buffer) {
  if (!running()) return;
  charge(cost::operation);
  const OpenFile* open = openFile(file);
  if (open == nullptr) return fail(illegalFunctionCall);
  if (open->disk) {
    if (const auto failed = open->disk->read(record, buffer)) fail(failed->message.c_str(), failed->detail);
  } else {
    // at() finds the bytes because an entry without a disk is made only for a name present in
    // memoryFiles_.
    refuse(readMemoryRecord(memoryFiles_.at(open->name), open->recordLength, record, buffer));
  }
}

// Charges separately on each way out, because a busy file must cost nothing. Once the run is over
// it answers true, so a caller that repeats on false stops.
bool Machine::writeRecord(int file, int record, std::span<const std::uint8_t> buffer, const KeepStored& keep) {
  if (!running()) return true;
  const OpenFile* open = openFile(file);
  if (open == nullptr) {
    charge(cost::operation);
    fail(illegalFunctionCall);
    return true;
  }
  if (!open->disk) {
    charge(cost::operation);
    // A file in memory is this machine's alone: no other copy writes it.
    refuse(writeMemoryRecord(memoryFiles_.at(open->name), open->recordLength, record, buffer));
    return true;
  }
  const WriteResult written = open->disk->write(record, buffer, keep);
  if (written.busy) return false;
  charge(cost::operation);
  if (written.failure) fail(written.failure->message.c_str(), written.failure->detail);
  return true;
}

// Waits and the end -------------------------------------------------------

void Machine::delay(int units) {
  if (!running()) return;
  // Three units cost one operation plus three times delayUnit; countingPause has no such fixed
  // part.
  charge(cost::operation + cost::delayUnit * units);
}

void Machine::countingPause(int passes) {
  if (!running()) return;
  charge(cost::pausePass * passes);
}

// Unlike fail, prints nothing and leaves failure_ empty.
void Machine::endProgram(End why) {
  if (!running()) return;
  charge(cost::operation);
  end_ = why;
}

}  // namespace varlok
