#include "run/run.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <utility>

#include "platform/failure.hpp"
#include "run/outputs.hpp"
#include "run/progress.hpp"

namespace varlok {
namespace {

KeyScript loadKeyScript(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw RunError("cannot read the key script " + path + ": " + std::strerror(errno));
  if (std::filesystem::is_directory(path)) {
    throw RunError("cannot read the key script " + path + ": " + std::strerror(EISDIR));
  }
  try {
    return readKeyScript(in, path);
  } catch (const KeyScriptError& error) {
    throw RunError(error.what());
  }
}

// Which file a name stands for: an existing one by its device and inode,
// whatever the links and spellings that lead to it; one still to be made by
// its absolute path, with "." and ".." and the links of its folders resolved.
struct FileIdentity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::string path;

  bool operator==(const FileIdentity& other) const {
    if (exists != other.exists) return false;
    return exists ? device == other.device && inode == other.inode : path == other.path;
  }
};

FileIdentity identify(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) == 0) return {true, status.st_dev, status.st_ino, {}};
  std::error_code ignored;
  const auto absolute = std::filesystem::absolute(path, ignored);
  const auto resolved = std::filesystem::weakly_canonical(absolute, ignored);
  return {false, 0, 0, (ignored ? absolute.lexically_normal() : resolved).string()};
}

// A file named for two roles would be destroyed by one of them, the inputs
// included: refused before anything is opened for writing.
void refuseSharedFiles(const RunDescription& d) {
  struct Role {
    const char* option;
    std::string path;
  };
  const Role roles[] = {
      {"--keys", d.keys},
      {"--hiscore", d.hiscoreInMemory   ? ""
                    : d.hiscore.empty() ? "HISCORE"
                                        : d.hiscore},
      {"--trace", d.trace},
      {"--record", d.record},
      {"--dump-screen", d.dumpScreen},
      {"--wav", d.wav},
      {"--video", d.video},
  };
  std::vector<std::pair<const Role*, FileIdentity>> named;
  for (const Role& role : roles) {
    if (role.path.empty()) continue;
    const FileIdentity identity = identify(role.path);
    for (const auto& [earlier, earlierIdentity] : named) {
      if (earlierIdentity == identity) {
        throw RunError(std::string(earlier->option) + " and " + role.option + " name the same file: " + role.path);
      }
    }
    named.emplace_back(&role, identity);
  }
}

// An output's write failed: the run ends at the frame boundary that finds it.
struct OutputFailed {
  std::string message;
};

// The trace, and whoever else watches the run.
class Watchers final : public RunWatcher {
 public:
  void add(RunWatcher* watcher) {
    if (watcher != nullptr) watchers_.push_back(watcher);
  }
  void newGameStarts(const GameState& s) override {
    for (RunWatcher* w : watchers_) w->newGameStarts(s);
  }
  void playerPhaseStarts(const Machine& m, const GameState& s) override {
    for (RunWatcher* w : watchers_) w->playerPhaseStarts(m, s);
  }
  void gameOverBegins(const Machine& m, const GameState& s) override {
    for (RunWatcher* w : watchers_) w->gameOverBegins(m, s);
  }

 private:
  std::vector<RunWatcher*> watchers_;
};

RunEnd playProgram(Machine& machine, GameState& state, RunWatcher& watcher) {
  try {
    runProgram(machine, state, watcher);
  } catch (const ProgramEnd& end) {
    return {end.why, {}, {}};
  } catch (const MachineFailure& failure) {
    // The machine prints its message where the cursor stands.
    machine.screen().printText(failure.what(), true);
    return {"error", failure.what(), failure.detail};
  } catch (const OutputFailed& failed) {
    return {"error", failed.message, {}};
  }
}

const std::optional<std::string>* firstFailure(const std::vector<std::unique_ptr<Output>>& outputs) {
  for (const auto& output : outputs) {
    if (output->failure()) return &output->failure();
  }
  return nullptr;
}

}  // namespace

// Shows every frame to the outputs, then to the host; ends the run at the
// first frame boundary after an output failed or a signal arrived.
class Run::Tap final : public Host {
 public:
  Tap(Host& shown, const std::vector<std::unique_ptr<Output>>& outputs, Progress* progress)
      : shown_(shown), outputs_(outputs), progress_(progress) {}

  void frame(const Screen& screen, GameTime now, std::span<const ToneSegment> sound, Keyboard& keyboard) override {
    for (const auto& output : outputs_) output->frame(screen, now, sound);
    if (progress_ != nullptr) progress_->shown(now, keyboard.polls(), Progress::Clock::now());
    if (const auto* failure = firstFailure(outputs_)) throw OutputFailed{**failure};
    if (stopSignal() != 0) throw ProgramEnd{"signal"};
    shown_.frame(screen, now, sound, keyboard);
  }
  void finish(const Screen& screen, GameTime now, std::span<const ToneSegment> sound, bool lingers) override {
    for (const auto& output : outputs_) output->frame(screen, now, sound);
    shown_.finish(screen, now, sound, lingers);
  }

 private:
  Host& shown_;
  const std::vector<std::unique_ptr<Output>>& outputs_;
  Progress* progress_;
};

Run::Run(RunDescription description) : description_(std::move(description)) {
  refuseSharedFiles(description_);
  if (!description_.keys.empty()) {
    script_ = loadKeyScript(description_.keys);
  } else {
    script_ = std::move(description_.script);
  }
  // A script that carries its starting high score replays against those
  // bytes, unless a file is named.
  if (script_ && !script_->hiscore.empty() && description_.hiscore.empty() && !description_.hiscoreInMemory) {
    description_.hiscoreInMemory = script_->hiscore;
  }
  replaying_ = script_.has_value();
  outputs_ = openOutputs(description_);
}

Run::~Run() = default;

Run::SoFar Run::soFar() const {
  const std::optional<int> seconds = description_.seconds ? description_.seconds : machine_->secondsRead();
  return {KeyScript{.seconds = seconds, .keys = KeyList(machine_->keyboard().recording())}, machine_->polls(),
          startingHiscore_};
}

int Run::play(Host& host) {
  // A video may take a while to render.
  if (!description_.video.empty() && description_.showsProgress && Progress::wanted()) {
    progress_ = std::make_unique<Progress>(description_.maxPolls, Progress::Clock::now());
  }
  tap_ = std::make_unique<Tap>(host, outputs_, progress_.get());
  machine_ = std::make_unique<Machine>(*tap_);
  state_ = std::make_unique<GameState>();
  Machine& machine = *machine_;

  if (description_.seconds) {
    machine.setSeconds(*description_.seconds);
  } else if (script_ && script_->seconds) {
    machine.setSeconds(*script_->seconds);
  }
  if (!description_.hiscore.empty()) machine.placeFile("HISCORE", description_.hiscore);
  if (description_.hiscoreInMemory) machine.holdFileInMemory("HISCORE", *description_.hiscoreInMemory);
  if (description_.keepsItsStart) {
    std::ifstream file(description_.hiscore.empty() ? "HISCORE" : description_.hiscore, std::ios::binary);
    if (file) startingHiscore_.emplace(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  if (description_.fileWrites != nullptr) machine.setFileWriteSeam(*description_.fileWrites);
  Keyboard& keyboard = machine.keyboard();
  if (script_) keyboard.replay(std::move(script_->keys));
  if (description_.maxPolls) keyboard.setMaxPolls(*description_.maxPolls);
  if (!description_.record.empty() || description_.keepsItsStart) keyboard.startRecording();

  Watchers watchers;
  for (const auto& output : outputs_) watchers.add(output->watcher());
  watchers.add(description_.watcher);

  // An output that could not even take its header starts nothing.
  if (const auto* failure = firstFailure(outputs_)) {
    end_ = {"error", **failure, {}};
  } else {
    end_ = playProgram(machine, *state_, watchers);
  }
  if (progress_) progress_->finish(machine.now(), machine.polls(), Progress::Clock::now());
  if (end_.why == "signal") stoppedBy_ = stopSignal();
  if (end_.why == "error") {
    std::cerr << "varlok: " << end_.message << (end_.detail.empty() ? "" : " (" + end_.detail + ")") << '\n';
  }
  // Ended by itself, the program leaves its last picture up a while.
  machine.finish(end_.why == "error" || end_.why == "farewell");

  // Each failure is told once; one at the end turns the end, as the trace's
  // last line says it, into an error.
  for (const auto& output : outputs_) {
    if (!output->failure()) output->finish(machine, *state_, end_);
    const auto& failure = output->failure();
    if (failure && *failure != end_.message) {
      std::cerr << "varlok: " << *failure << '\n';
      if (end_.why != "error") end_ = {"error", *failure, {}};
    }
  }
  return end_.why == "error" ? 1 : 0;
}

}  // namespace varlok
