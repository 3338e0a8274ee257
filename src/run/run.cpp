#include "run/run.hpp"

#include <fstream>
#include <iostream>
#include <utility>

#include "platform/failure.hpp"
#include "run/outputs.hpp"

namespace varlok {
namespace {

KeyScript loadKeyScript(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw RunError("cannot read the key script " + path);
  try {
    return readKeyScript(in, path);
  } catch (const KeyScriptError& error) {
    throw RunError(error.what());
  }
}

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
    return {end.why, {}};
  } catch (const MachineFailure& failure) {
    // The machine prints its message where the cursor stands.
    machine.screen().printText(failure.what(), true);
    return {"error", failure.what()};
  }
}

}  // namespace

// Shows every frame to the outputs, then to the host.
class Run::Tap final : public Host {
 public:
  Tap(Host& shown, const std::vector<std::unique_ptr<Output>>& outputs) : shown_(shown), outputs_(outputs) {}

  void frame(const Screen& screen, GameTime now, std::span<const ToneSegment> sound, Keyboard& keyboard) override {
    for (const auto& output : outputs_) output->frame(screen, now, sound);
    shown_.frame(screen, now, sound, keyboard);
  }
  void finish(const Screen& screen, GameTime now, std::span<const ToneSegment> sound, bool lingers) override {
    for (const auto& output : outputs_) output->frame(screen, now, sound);
    shown_.finish(screen, now, sound, lingers);
  }

 private:
  Host& shown_;
  const std::vector<std::unique_ptr<Output>>& outputs_;
};

Run::Run(RunDescription description) : description_(std::move(description)) {
  if (!description_.keys.empty()) {
    script_ = loadKeyScript(description_.keys);
  } else {
    script_ = std::move(description_.script);
  }
  replaying_ = script_.has_value();
  outputs_ = openOutputs(description_);
}

Run::~Run() = default;

int Run::play(Host& host) {
  tap_ = std::make_unique<Tap>(host, outputs_);
  machine_ = std::make_unique<Machine>(*tap_);
  state_ = std::make_unique<GameState>();
  Machine& machine = *machine_;

  if (description_.seconds) {
    machine.setSeconds(*description_.seconds);
  } else if (script_ && script_->seconds) {
    machine.setSeconds(*script_->seconds);
  }
  if (!description_.hiscore.empty()) machine.placeFile("HISCORE", description_.hiscore);
  if (description_.fileWrites != nullptr) machine.setFileWriteSeam(*description_.fileWrites);
  Keyboard& keyboard = machine.keyboard();
  if (script_) keyboard.replay(std::move(script_->keys));
  if (description_.maxPolls) keyboard.setMaxPolls(*description_.maxPolls);
  if (!description_.record.empty()) keyboard.startRecording();

  Watchers watchers;
  for (const auto& output : outputs_) watchers.add(output->watcher());
  watchers.add(description_.watcher);

  end_ = playProgram(machine, *state_, watchers);
  const bool failed = end_.why == "error";
  if (failed) std::cerr << "varlok: " << end_.message << '\n';
  // Ended by itself, the program leaves its last picture up a while.
  machine.finish(failed || end_.why == "farewell");

  int status = failed ? 1 : 0;
  for (const auto& output : outputs_) {
    try {
      output->finish(machine, *state_, end_);
    } catch (const std::runtime_error& error) {
      std::cerr << "varlok: " << error.what() << '\n';
      status = 1;
    }
  }
  return status;
}

}  // namespace varlok
