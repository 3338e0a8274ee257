#pragma once
// The tones a machine played, taken from its frames and joined back together
// where frame boundaries cut one in pieces.
#include <vector>

#include "platform/machine.hpp"

namespace varlok::test {

struct PlayedTone {
  int hz;
  GameTime length;
  bool operator==(const PlayedTone&) const = default;
};

class SoundLog {
 public:
  // What the machine played up to now, its last frame included: the run
  // ends here.
  void takeToTheEnd(Machine& machine) {
    for (const Frame& frame : machine.takeFrames()) add(frame.sound);
    add(machine.lastFrame().sound);
  }

  // The tones (silence left out) with their lengths in speaker units.
  std::vector<PlayedTone> tones() const {
    std::vector<PlayedTone> out;
    for (const ToneSegment& s : segments_)
      if (s.hz != 0) out.push_back({s.hz, (s.end - s.start) / speakerUnit});
    return out;
  }

 private:
  void add(const std::vector<ToneSegment>& sound) {
    for (const ToneSegment& s : sound) {
      if (!segments_.empty() && segments_.back().end == s.start && segments_.back().hz == s.hz && cut_) {
        segments_.back().end = s.end;
      } else {
        segments_.push_back(s);
      }
      cut_ = false;
    }
    cut_ = true;  // the next frame's first segment may continue the last one
  }

  std::vector<ToneSegment> segments_;
  bool cut_ = false;
};

}  // namespace varlok::test
