#pragma once
// What the machine showed and played up to one frame boundary (60 a second
// of game time): hosts take frames from the machine's queue and present each
// at its game time.
#include <memory>
#include <vector>

#include "platform/game_time.hpp"
#include "platform/screen.hpp"
#include "platform/speaker.hpp"

namespace varlok {

struct Frame {
  GameTime at = 0;  // the boundary; the last frame of a run may end between two
  // The screen as it stood, shared with the frames before while it did not
  // change; none where pictures are not kept.
  std::shared_ptr<const Screen> screen;
  // What the speaker played since the frame before.
  std::vector<ToneSegment> sound;
};

// What the frames of a run carry: whoever takes them says what they need,
// and a run that shows and plays nothing keeps nothing.
enum class FramesKept : unsigned char { none, sound, soundAndPictures };

}  // namespace varlok
