#pragma once
// The notices a host shows over the picture and when: a few words after the
// player's own keys ("Volume 80%", "Saved ~/Pictures/varlok-0001.png", a
// failure) for about two seconds, and notices that stand for as long as
// something holds (the game waiting in its pause). Wall-clock time, never
// game time: a notice goes on being shown while game time stands still.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace varlok {

class Notices {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr auto shownFor = std::chrono::seconds(2);

  // Shows `text` from `now` for `lasting`, in place of the notice told
  // before. A notice reads as a sentence: its first letter is made a capital.
  void tell(std::string text, Clock::time_point now, Clock::duration lasting = shownFor);
  // Shows `text` for as long as `holds()` is true, asked at each look;
  // once it is false the notice is gone for good. A notice told meanwhile
  // shows over it while it lasts.
  void showWhile(std::string text, std::function<bool()> holds);
  // What shows at `now`: the notice told last while it lasts, otherwise the
  // latest of those that still hold; empty for none.
  std::string current(Clock::time_point now);

 private:
  struct Held {
    std::string text;
    std::function<bool()> holds;
  };
  std::string told_;
  Clock::time_point toldUntil_;
  std::vector<Held> held_;
};

}  // namespace varlok
