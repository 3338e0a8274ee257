#include "run/run.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "game/high_score.hpp"
#include "game/program.hpp"
#include "host/files/output_file.hpp"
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
// the absolute path it will be made at, through a dangling link too.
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
  return {false, 0, 0, whereWritten(path).value_or(path)};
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
                    : d.hiscore.empty() ? hiscoreName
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

Waiting waitingAt(Stop stop) {
  switch (stop) {
    case Stop::colourQuestion:
      return Waiting::colour;
    case Stop::startPrompt:
      return Waiting::start;
    case Stop::playerPhase:
      return Waiting::play;
    case Stop::pause:
      return Waiting::pause;
    case Stop::gameOverPrompt:
      return Waiting::newGame;
    default:
      return Waiting::nothing;
  }
}

const std::optional<std::string>* firstFailure(const std::vector<std::unique_ptr<Output>>& outputs) {
  for (const auto& output : outputs) {
    if (output->failure()) return &output->failure();
  }
  return nullptr;
}

}  // namespace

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

int Run::play(Host& host, const std::atomic<bool>& stop) {
  begin(host);
  while (advance(stop)) {
  }
  return finish();
}

int Run::play(Host& host) {
  static const std::atomic<bool> neverStopped{false};
  return play(host, neverStopped);
}

void Run::begin(Host& host) {
  host_ = &host;
  // A video may take a while to render.
  if (!description_.video.empty() && description_.showsProgress && Progress::wanted()) {
    progress_ = std::make_unique<Progress>(description_.maxPolls, Progress::Clock::now());
  }
  machine_ = std::make_unique<Machine>();
  state_ = std::make_unique<GameState>();
  Machine& machine = *machine_;

  FramesKept kept = host.wants();
  for (const auto& output : outputs_) kept = std::max(kept, output->wants());
  machine.keepFrames(kept);
  if (description_.seconds) {
    machine.setSeconds(*description_.seconds);
  } else if (script_ && script_->seconds) {
    machine.setSeconds(*script_->seconds);
  }
  if (!description_.hiscore.empty()) machine.placeFile(hiscoreName, description_.hiscore);
  if (description_.hiscoreInMemory) machine.holdFileInMemory(hiscoreName, *description_.hiscoreInMemory);
  if (description_.keepsItsStart) {
    std::ifstream file(description_.hiscore.empty() ? hiscoreName : description_.hiscore, std::ios::binary);
    if (file) startingHiscore_.emplace(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  if (description_.fileWrites != nullptr) machine.setFileWriteSeam(*description_.fileWrites);
  Keyboard& keyboard = machine.keyboard();
  if (script_) keyboard.replay(std::move(script_->keys));
  if (description_.maxPolls) keyboard.setMaxPolls(*description_.maxPolls);
  if (!description_.record.empty() || description_.keepsItsStart) keyboard.startRecording();

  // An output that could not even take its header starts nothing.
  if (const auto* failure = firstFailure(outputs_)) endWith({End::error, **failure, {}});
}

void Run::endWith(RunEnd end) {
  ended_ = true;
  end_ = std::move(end);
}

bool Run::advance(const std::atomic<bool>& stop) {
  if (ended_) return false;
  Machine& machine = *machine_;
  GameState& state = *state_;
  host_->typeKeys(machine.keyboard());
  step(machine, state);
  // The outputs take every frame; a host that has ended the run shows no more.
  bool shown = !host_->ended();
  for (const Frame& frame : machine.takeFrames()) {
    for (const auto& output : outputs_) output->frame(frame);
    if (progress_) progress_->shown(frame.at, machine.polls(), Progress::Clock::now());
    if (shown) host_->present(frame);
    shown = shown && !host_->ended();
  }
  for (const auto& output : outputs_) output->stopped(machine, state);
  host_->waitsFor(waitingAt(state.place.stop));

  if (state.place.stop == Stop::ended) {
    const std::optional<MachineFailure>& failure = machine.failure();
    endWith(failure ? RunEnd{End::error, failure->message, failure->detail} : RunEnd{*machine.end(), {}, {}});
  } else if (const auto* failure = firstFailure(outputs_)) {
    endWith({End::error, **failure, {}});
  } else if (stop) {
    endWith({End::signal, {}, {}});
  } else if (const std::optional<HostEnd> hostEnd = host_->ended()) {
    endWith({hostEnd->why, hostEnd->message, {}});
  } else if (state.place.stop == Stop::hiscoreBusy) {
    if (!toldWait_) host_->tell("varlok: waiting for the high-score file, which another program holds for now");
    toldWait_ = true;
    host_->wait();
  }
  return !ended_;
}

int Run::finish() {
  Machine& machine = *machine_;
  if (progress_) progress_->finish(machine.now(), machine.polls(), Progress::Clock::now());
  if (end_.why == End::error) {
    host_->tell("varlok: " + end_.message + (end_.detail.empty() ? "" : " (" + end_.detail + ")"));
  }
  const Frame last = machine.lastFrame();
  for (const auto& output : outputs_) output->frame(last);
  // Ended by itself, the program leaves its last picture up a while.
  host_->finish(last, end_.why == End::error || end_.why == End::farewell);

  // Each failure is told once; one at the end turns the end, as the trace's
  // last line says it, into an error.
  for (const auto& output : outputs_) {
    if (!output->failure()) output->finish(machine, *state_, end_);
    const auto& failure = output->failure();
    if (failure && *failure != end_.message) {
      host_->tell("varlok: " + *failure);
      if (end_.why != End::error) end_ = {End::error, *failure, {}};
    }
  }
  return end_.why == End::error ? 1 : 0;
}

}  // namespace varlok
