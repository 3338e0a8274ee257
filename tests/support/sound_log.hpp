#pragma once
// A host that keeps every tone the speaker played, joined back together where
// frame boundaries cut one in pieces.
#include <vector>

#include "platform/host.hpp"

namespace varlok::test {

struct PlayedTone {
  int hz;
  GameTime length;
  bool operator==(const PlayedTone&) const = default;
};

class SoundLog final : public Host {
 public:
  void frame(const Screen&, GameTime, std::span<const ToneSegment> sound, Keyboard&) override { add(sound); }
  void finish(const Screen&, GameTime, std::span<const ToneSegment> sound, bool) override { add(sound); }

  // The tones (silence left out) with their lengths in speaker units.
  std::vector<PlayedTone> tones() const {
    std::vector<PlayedTone> out;
    for (const ToneSegment& s : segments_)
      if (s.hz != 0) out.push_back({s.hz, (s.end - s.start) / speakerUnit});
    return out;
  }

 private:
  void add(std::span<const ToneSegment> sound) {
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
