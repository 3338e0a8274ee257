#pragma once
// The emulated machine as the game sees it: every operation it may call, each
// charged to game time from the cost table. The screen, speaker, keyboard and
// files are owned here. The machine calls nobody: the frames it crosses wait
// in its queue until whoever runs it takes them.
//
// The run ends inside the machine in three ways, each a value: endProgram,
// the poll limit, and a refusal (an operation given what it cannot do, or a
// file the system fails). From then on every operation does nothing and costs
// nothing, pollKey answers nothing, and the caller returns to whoever runs it.
//
// A copy is a snapshot: it carries the screens, the speaker queue, the
// keyboard, game time, the frames not yet taken and the files held in memory,
// and goes on exactly as the original would. A file open on disk is shared
// with the original, not copied.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/byte_stream.hpp"
#include "platform/failure.hpp"
#include "platform/frame.hpp"
#include "platform/game_time.hpp"
#include "platform/keyboard.hpp"
#include "platform/program_end.hpp"
#include "platform/random.hpp"
#include "platform/record_file.hpp"
#include "platform/screen.hpp"
#include "platform/speaker.hpp"
#include "platform/tune.hpp"
#include "platform/tune_book.hpp"

namespace varlok {

class Machine {
 public:
  // Frames not taken beyond this many (ten seconds of game time, more than
  // any stretch of the game without a keyboard poll) lose the oldest.
  static constexpr std::size_t frameCapacity = 600;

  // Set-up by the program's owner before the run.
  void setSeconds(int seconds) { seconds_ = seconds; }  // what timeOfDay reads as seconds
  void placeFile(const std::string& name, const std::string& path) { filePaths_[name] = path; }
  void setFileWriteSeam(const FileWriteSeam& seam) { seam_ = &seam; }
  // The file of this name is held in memory with these bytes: opening it
  // touches no disk, and its writes change only the bytes.
  void holdFileInMemory(const std::string& name, std::vector<std::uint8_t> bytes) {
    memoryFiles_[name] = std::move(bytes);
  }
  // What the frames carry from now on (none at first).
  void keepFrames(FramesKept kept) { kept_ = kept; }

  // Display: text and graphics screens.
  void setTextMode();
  void setGraphicsMode(int monochrome);
  void clearScreen();
  void setTextColour(int colour);
  void setPalette(int background, int palette);
  void locate(int row, int column);
  void printText(std::string_view text, bool endLine);
  void printNumber(float value, bool endLine);
  void setPixel(int x, int y, int colour);
  void drawLine(int x1, int y1, int x2, int y2, int colour);
  void drawLine(int x2, int y2, int colour);
  void fillBox(int x1, int y1, int x2, int y2, int colour);
  void drawCircle(int cx, int cy, int radius, int colour);
  void drawCircle(int cx, int cy, int radius, int colour, float start, float end);
  void floodFill(int x, int y, int paint, int border);
  void captureImage(int x1, int y1, int x2, int y2, SpriteImage& image);
  void putImage(int x, int y, const SpriteImage& image);

  // Sound: tunes and tones, foreground or background as the tunes say.
  void playTune(std::string_view tune);
  void playTone(int hz, float ticks);

  // Keyboard. pollKey answers nothing once the run is over (the poll limit
  // ends it here): the caller stops.
  std::optional<std::string> pollKey();
  void flushKeyboard();

  // Clock and random numbers (the random state belongs to the caller's state).
  std::string timeOfDay();
  void seedRandom(RandomState& random, std::int16_t n);
  float nextRandom(RandomState& random);

  // Record files by file number, open until the machine goes.
  void openRecordFile(int file, const std::string& name, int recordLength);
  void readRecord(int file, int record, std::span<std::uint8_t> buffer);
  // `keep`, when given, sees the record a file on disk holds at the moment of
  // the write and may keep it (RecordFile::write); a file in memory is this
  // machine's alone. Returns false, having done nothing and taken no game
  // time, while another program holds the file: the caller tries again.
  bool writeRecord(int file, int record, std::span<const std::uint8_t> buffer, const KeepStored& keep = {});

  // Busy waits: the title's counting pause and the waits for absent objects.
  void delay(int units);
  void countingPause(int passes);

  // Ends the run; `why` is what the trace will say.
  void endProgram(End why);
  // Refuses: the run ends with the machine's message, printed where the
  // cursor stands. The 16-bit arithmetic of the game reports its overflow
  // here too.
  void fail(Refusal message, std::string detail = {});

  // The run goes on: no end, no refusal, no poll limit yet.
  bool running() const { return !end_; }
  // How the run ended inside the machine, once it has.
  std::optional<End> end() const { return end_; }
  const std::optional<MachineFailure>& failure() const { return failure_; }

  // The run as a snapshot that leaves the process carries it
  // (platform/byte_stream.hpp): game time, the screen, the speaker, the
  // keyboard (its recording whole, or only its length for a host that keeps
  // it), the end, the files held in memory and which files are open. Its
  // set-up stays the receiving machine's: the seconds given, where files
  // lie, the frames kept and a replay's keys; frames not taken are dropped.
  // A load that fails leaves the machine as it was.
  void save(ByteWriter& out, bool withRecording) const;
  bool load(ByteReader& in, bool withRecording);

  // The frames crossed since they were last taken, oldest first.
  std::vector<Frame> takeFrames() { return std::exchange(frames_, {}); }
  // The rest of the run after the last boundary: the screen as it stands and
  // the sound not taken yet (at the end of a run).
  Frame lastFrame();

  GameTime now() const { return now_; }
  const Screen& screen() const { return screen_; }
  Screen& screen() { return screen_; }
  Keyboard& keyboard() { return keyboard_; }
  const Keyboard& keyboard() const { return keyboard_; }
  std::int64_t polls() const { return keyboard_.polls(); }
  const MusicState& music() const { return music_; }
  // The seconds the last timeOfDay read, which a recording keeps.
  std::optional<int> secondsRead() const { return secondsRead_; }
  // The bytes of a file held in memory, as they stand.
  const std::vector<std::uint8_t>& fileInMemory(const std::string& name) const { return memoryFiles_.at(name); }

 private:
  // Game time passes; crossing a frame boundary, out of line since most
  // operations cross none, keeps a frame.
  void charge(GameTime ticks) { advanceTo(now_ + ticks); }
  void advanceTo(GameTime time) {
    if (time >= nextFrame_) passFrames(time);
    if (time > now_) now_ = time;
  }
  [[gnu::noinline]] void passFrames(GameTime time);
  std::shared_ptr<const Screen> picture();
  // A file open under its number: on disk, or held in memory under its name.
  struct OpenFile {
    std::shared_ptr<RecordFile> disk;
    std::string name;
    int recordLength = 0;
  };

  void refuse(Refusal refused) {
    if (refused != nullptr) [[unlikely]]
      fail(refused);
  }
  void queueSound(const SoundEntry& entry);
  OpenFile* openFile(int file);

  GameTime now_ = 0;
  std::int64_t frame_ = 0;
  GameTime nextFrame_ = frameBoundary(1);
  Screen screen_;
  Speaker speaker_;
  MusicState music_;
  TuneBook tunes_;
  Keyboard keyboard_;
  std::optional<End> end_;
  std::optional<MachineFailure> failure_;
  FramesKept kept_ = FramesKept::none;
  std::vector<Frame> frames_;
  std::shared_ptr<const Screen> picture_;  // the last screen kept for a frame
  std::vector<ToneSegment> unkeptSound_;
  std::optional<int> seconds_;
  std::optional<int> secondsRead_;
  std::map<std::string, std::string> filePaths_;
  const FileWriteSeam* seam_ = &systemFileWrites();
  std::map<std::string, std::vector<std::uint8_t>> memoryFiles_;
  std::map<int, OpenFile> files_;
};

}  // namespace varlok
