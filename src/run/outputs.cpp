/*
 * Turns a run's description into open files, and the run's frames, stops and end into their
 * contents. openOutputs() makes one object for each name given; the run then passes frames and
 * stops to them all, and calls finish() on those that have not failed. The recording and the
 * screen dump take everything from the machine in finish(), while the trace, the sound and the
 * video are fed as the run goes. All of them write through the base's file_, where the errors
 * caught from the writers are also kept, so a failure reaches the run through failure() and not as
 * an exception.
 */
#include "run/outputs.hpp"

#include <optional>
#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <string_view>
#include <utility>

#include "game/trace.hpp"
#include "host/files/gzip.hpp"
#include "host/files/screen_dump.hpp"
#include "host/files/video/video_writer.hpp"
#include "host/files/wav_writer.hpp"
#include "platform/key_script.hpp"

namespace varlok {
namespace {

class TraceOutput final : public Output {
 public:
  explicit TraceOutput(const std::string& path)
      : Output(path, "trace"), trace_([this](std::string_view line) { put(line); }) {
    // The ending of the name alone decides on compression; from here on put() goes by whether
    // gzip_ is set.
    if (path.ends_with(".gz")) {
      if (!writesGzip()) throw RunError("--trace: this build writes no .gz files, not " + path);
      gzip_.emplace(file_);
    }
  }

  void stopped(const Machine& machine, const GameState& state) override { trace_.stopped(machine, state); }
  void finish(const Machine& machine, const GameState& state, const RunEnd& end) override {
    trace_.runEnds(machine, state, end.why, end.message);
    // Compression ends before the file is completed, because its last bytes still have to go into
    // file_.
    if (gzip_) gzip_->finish();
    file_.complete();
  }

 private:
  void put(std::string_view line) {
    if (gzip_) {
      gzip_->write(line);
    } else {
      file_.write(line);
    }
  }

  // Declared before trace_, whose callback uses it, so it is constructed earlier and destroyed
  // later.
  std::optional<Gzip> gzip_;
  Trace trace_;
};

// Text that goes into a file as it is written, never held whole: a key
// script of millions of keys is tens of megabytes.
class TextInto final : public std::streambuf {
 public:
  explicit TextInto(OutputFile& file) : file_(file) {}

 protected:
  // Reports the whole count whatever became of the write, so the stream does not turn bad here; a
  // failure is file_'s to keep.
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    file_.write(std::string_view(text, static_cast<std::size_t>(count)));
    return count;
  }
  // No buffer is ever set, so a character put singly arrives here and is written at once. For eof
  // nothing is written, and not_eof() still returns a value that means success.
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      const char one = traits_type::to_char_type(c);
      file_.write(std::string_view(&one, 1));
    }
    return traits_type::not_eof(c);
  }

 private:
  OutputFile& file_;
};

class RecordOutput final : public Output {
 public:
  explicit RecordOutput(const std::string& path) : Output(path, "recording") {}

  void finish(const Machine& machine, const GameState&, const RunEnd&) override {
    // TextInto holds nothing back, so the script is in file_ when writeKeyScript() returns, and no
    // flush is needed before complete().
    TextInto into(file_);
    std::ostream text(&into);
    writeKeyScript(text, KeyScript{.seconds = machine.secondsRead(), .keys = machine.keyboard().recording()});
    file_.complete();
  }
};

class DumpOutput final : public Output {
 public:
  explicit DumpOutput(const std::string& path) : Output(path, "screen dump") {
    if (path.ends_with(".png") && !writesPng()) throw RunError("--dump-screen: this build writes .pgm files only");
  }

  void finish(const Machine& machine, const GameState&, const RunEnd&) override {
    try {
      file_.write(screenDump(machine.screen(), file_.path()));
    } catch (const std::runtime_error& error) {
      file_.fail(error.what());
    }
    file_.complete();
  }
};

class WavOutput final : public Output {
 public:
  explicit WavOutput(const std::string& path) : Output(path, "WAV file") {
    if (!writesWav()) throw RunError("--wav: this build writes no WAV files");
    // The header's sizes are known only at the end, and go back to the start.
    if (!file_.seekable()) {
      throw RunError("cannot write the WAV file " + path + " to a pipe or a terminal: name a file instead");
    }
    try {
      wav_.emplace(file_.descriptor());
    } catch (const std::runtime_error& error) {
      // Kept instead of thrown: the run finds it before its first step and ends there. wav_ is
      // then empty, which is why frame() looks at failure() before using it.
      file_.fail(error.what());
    }
  }

  FramesKept wants() const override { return FramesKept::sound; }
  void frame(const Frame& frame) override {
    if (failure()) return;
    try {
      wav_->add(frame.sound, frame.at);
    } catch (const std::runtime_error& error) {
      file_.fail(error.what());
    }
  }
  // Relies on the run calling it only while there is no failure, so wav_ is set.
  void finish(const Machine&, const GameState&, const RunEnd&) override {
    try {
      wav_->close();
    } catch (const std::runtime_error& error) {
      file_.fail(error.what());
    }
    file_.complete();
  }

 private:
  std::optional<WavWriter> wav_;
};

// One picture at each frame boundary, and one more for the end when the run
// ended between two, so the video closes on the picture the run left; the
// sound up to each, so both stay in step.
class VideoOutput final : public Output {
 public:
  VideoOutput(const std::string& path, VideoSize size, EncoderThreads threads) : Output(path, "video") {
    if (!writesVideo()) throw RunError("--video: this build writes no videos");
    const auto kind = videoKindOf(path);
    if (!kind) throw RunError("--video writes a .mkv, .mp4 or .webm file, not \"" + path + "\"");
    // Only .mp4 is refused without seeking; for the other kinds the writer is told whether the
    // file can seek.
    if (*kind == VideoKind::mp4 && !file_.seekable()) {
      throw RunError("cannot write the video " + path + " to a pipe or a terminal: name a file instead");
    }
    try {
      video_.emplace(file_.descriptor(), file_.seekable(), *kind, size, threads);
    } catch (const std::runtime_error& error) {
      file_.fail(error.what());
    }
  }

  // frame() follows frame.screen at each boundary, so sound alone would not do. The run keeps the
  // most that its host or an output wants.
  FramesKept wants() const override { return FramesKept::soundAndPictures; }
  // The division rounds down and may give a boundary too few; the loop then moves on to the last
  // one not after now. The video's time starts at that boundary, even when the machine stands
  // between two.
  void start(const Machine& machine) override {
    if (failure()) return;
    // The boundaries already crossed (none at the program's start).
    boundaries_ = machine.now() * framesPerSecond / timerHz;
    while (frameBoundary(boundaries_ + 1) <= machine.now()) ++boundaries_;
    video_->startAt(frameBoundary(boundaries_));
  }
  void frame(const Frame& frame) override {
    if (failure()) return;
    try {
      video_->addSound(frame.sound, frame.at);
      // The end is told at a time past the last boundary, or at it again.
      if (frame.at == frameBoundary(boundaries_ + 1)) {
        // With boundaries_ at 4, a frame at frameBoundary(5) adds a picture and makes it 5. If the
        // end is told at that same time, it is compared with frameBoundary(6) and brings only its
        // sound.
        ++boundaries_;
        addPicture(*frame.screen, frame.at);
      }
    } catch (const std::runtime_error& error) {
      file_.fail(error.what());
    }
  }
  void finish(const Machine& machine, const GameState&, const RunEnd&) override {
    try {
      // The first test gives a picture to a run that ended before any boundary was crossed, even
      // if its clock has not moved past the boundary it started from.
      if (video_->pictures() == 0 || machine.now() > frameBoundary(boundaries_))
        addPicture(machine.screen(), machine.now());
      video_->close();
    } catch (const std::runtime_error& error) {
      file_.fail(error.what());
    }
    file_.complete();
  }

 private:
  void addPicture(const Screen& screen, GameTime now) {
    // The blink comes from the picture's game time, not from real time, so the speed of rendering
    // does not change it.
    renderPicture(screen, blinkOn(now), *picture_);
    video_->addPicture(*picture_);
  }

  std::optional<VideoWriter> video_;
  std::unique_ptr<Picture> picture_ = std::make_unique<Picture>();
  std::int64_t boundaries_ = 0;
};

}  // namespace

// The order here is also the order in which the run looks for failures and finishes the files. If
// one constructor throws, the outputs already made are destroyed with the vector.
std::vector<std::unique_ptr<Output>> openOutputs(const RunDescription& d) {
  std::vector<std::unique_ptr<Output>> outputs;
  try {
    if (!d.record.empty()) outputs.push_back(std::make_unique<RecordOutput>(d.record));
    if (!d.dumpScreen.empty()) outputs.push_back(std::make_unique<DumpOutput>(d.dumpScreen));
    if (!d.wav.empty()) outputs.push_back(std::make_unique<WavOutput>(d.wav));
    if (!d.video.empty()) outputs.push_back(std::make_unique<VideoOutput>(d.video, d.videoSize, d.videoThreads));
    if (!d.trace.empty()) outputs.push_back(std::make_unique<TraceOutput>(d.trace));
  } catch (const OutputError& error) {
    throw RunError(error.what());
  }
  return outputs;
}

}  // namespace varlok
