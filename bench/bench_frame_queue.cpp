// The frames a step of the program leaves for its host: over the replay
// corpus, run as a window runs it (pictures and sound kept), the most frames
// one step made, the most distinct screens among them and the bytes they
// hold. The long stretches without a keyboard poll (the title's sweep, the
// cannon-loss animation) make the largest.
//
// usage: bench_frame_queue   (prints its figures; nothing fails on them)
#include <atomic>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>

#include "run/run.hpp"

namespace varlok {
namespace {

class Measure final : public NullHost {
 public:
  FramesKept wants() const override { return FramesKept::soundAndPictures; }
  void present(const Frame& frame) override {
    ++frames_;
    screens_.insert(frame.screen.get());
    bytes_ += sizeof(Frame) + frame.sound.size() * sizeof(ToneSegment);
  }
  // Each step's frames come together, before the next step's keys.
  void typeKeys(Keyboard&) override {
    const std::size_t bytes = bytes_ + screens_.size() * sizeof(Screen);
    if (frames_ > mostFrames) mostFrames = frames_;
    if (screens_.size() > mostScreens) mostScreens = screens_.size();
    if (bytes > mostBytes) mostBytes = bytes;
    frames_ = 0;
    bytes_ = 0;
    screens_.clear();
  }

  std::size_t mostFrames = 0;
  std::size_t mostScreens = 0;
  std::size_t mostBytes = 0;

 private:
  std::size_t frames_ = 0;
  std::size_t bytes_ = 0;
  std::set<const Screen*> screens_;
};

}  // namespace
}  // namespace varlok

int main() {
  using namespace varlok;
  const std::string corpus = VARLOK_SOURCE_DIR "/tests/replay/";
  std::ifstream cases(corpus + "cases.txt");
  Measure all;
  for (std::string name, polls, start, source; cases >> name;) {
    if (name.starts_with('#')) {
      std::getline(cases, name);
      continue;
    }
    cases >> polls >> start >> source;
    std::ifstream file(corpus + start);
    std::vector<std::uint8_t> hiscore(std::istreambuf_iterator<char>(file), {});
    Run run({.keys = corpus + name + ".keys", .hiscoreInMemory = hiscore, .maxPolls = std::stoll(polls)});
    Measure measure;
    run.play(measure);
    std::printf("%-16s most frames a step %4zu, distinct screens %4zu, %9zu bytes\n", name.c_str(), measure.mostFrames,
                measure.mostScreens, measure.mostBytes);
    all.mostFrames = std::max(all.mostFrames, measure.mostFrames);
    all.mostScreens = std::max(all.mostScreens, measure.mostScreens);
    all.mostBytes = std::max(all.mostBytes, measure.mostBytes);
  }
  std::printf(
      "largest frame queue over the corpus: %zu frames, %zu screens, %zu bytes (%.1f MiB); capacity %zu frames\n",
      all.mostFrames, all.mostScreens, all.mostBytes, static_cast<double>(all.mostBytes) / (1 << 20),
      Machine::frameCapacity);
}
