#include "run/outputs.hpp"

#include <fstream>
#include <optional>
#include <utility>

#include "game/trace.hpp"
#include "host/screen_dump.hpp"
#include "host/wav_writer.hpp"
#include "platform/key_script.hpp"

namespace varlok {
namespace {

std::ofstream createFile(const std::string& path, const char* what) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw RunError(std::string("cannot write the ") + what + " " + path);
  return out;
}

void flushed(std::ofstream& out, const char* what, const std::string& path) {
  if (!out.flush()) throw std::runtime_error(std::string("cannot write the ") + what + " " + path);
}

class TraceOutput final : public Output {
 public:
  explicit TraceOutput(const std::string& path) : path_(path), file_(createFile(path, "trace")), trace_(file_) {}

  RunWatcher* watcher() override { return &trace_; }
  void finish(const Machine& machine, const GameState& state, const RunEnd& end) override {
    trace_.runEnds(machine, state, end.why, end.message);
    flushed(file_, "trace", path_);
  }

 private:
  std::string path_;
  std::ofstream file_;
  Trace trace_;
};

class RecordOutput final : public Output {
 public:
  explicit RecordOutput(const std::string& path) : path_(path), file_(createFile(path, "recording")) {}

  void finish(const Machine& machine, const GameState&, const RunEnd&) override {
    writeKeyScript(file_, KeyScript{.seconds = machine.secondsRead(), .keys = machine.keyboard().recording()});
    flushed(file_, "recording", path_);
  }

 private:
  std::string path_;
  std::ofstream file_;
};

class DumpOutput final : public Output {
 public:
  explicit DumpOutput(const std::string& path) : path_(path) {
    if (path.ends_with(".png") && !writesPng()) throw RunError("--dump-screen: this build writes .pgm files only");
    createFile(path, "screen dump");
  }

  void finish(const Machine& machine, const GameState&, const RunEnd&) override { dumpScreen(machine.screen(), path_); }

 private:
  std::string path_;
};

class WavOutput final : public Output {
 public:
  explicit WavOutput(const std::string& path) {
    try {
      wav_.emplace(path);
    } catch (const std::runtime_error& error) {
      throw RunError(error.what());
    }
  }

  void frame(const Screen&, GameTime now, std::span<const ToneSegment> sound) override { wav_->add(sound, now); }
  void finish(const Machine&, const GameState&, const RunEnd&) override { wav_->close(); }

 private:
  std::optional<WavWriter> wav_;
};

}  // namespace

std::vector<std::unique_ptr<Output>> openOutputs(const RunDescription& d) {
  std::vector<std::unique_ptr<Output>> outputs;
  if (!d.trace.empty()) outputs.push_back(std::make_unique<TraceOutput>(d.trace));
  if (!d.record.empty()) outputs.push_back(std::make_unique<RecordOutput>(d.record));
  if (!d.dumpScreen.empty()) outputs.push_back(std::make_unique<DumpOutput>(d.dumpScreen));
  if (!d.wav.empty()) outputs.push_back(std::make_unique<WavOutput>(d.wav));
  return outputs;
}

}  // namespace varlok
