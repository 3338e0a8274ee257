#pragma once
// What shows a run: a window, a page, or nothing at all. The run steps the
// program, hands its host every frame the machine crossed, in order, and
// before each step lets it type the keys that arrived. The host never calls
// the run, and nothing in the machine or the game calls the host.
#include <optional>
#include <string>
#include <string_view>

#include "platform/frame.hpp"
#include "platform/keyboard.hpp"
#include "platform/program_end.hpp"

namespace varlok {

// The host ended the run: the player closed the window (End::close), or the
// host itself failed (End::error, with its message).
struct HostEnd {
  End why = End::close;
  std::string message;
};

// What the program waits for after a step, as a host offers it to the
// player: an answer to the colour question, the start, play, the end of a
// pause, a new game; or nothing it takes keys for.
enum class Waiting : unsigned char { nothing, colour, start, play, pause, newGame };

class Host {
 public:
  virtual ~Host() = default;

  // What the frames must carry for this host.
  virtual FramesKept wants() const = 0;
  // The next frame: show its picture and play its sound. A live host waits
  // until the frame is due in real time.
  virtual void present(const Frame& frame) = 0;
  // Before each step: the keys that arrived since the last, into the
  // keyboard.
  virtual void typeKeys(Keyboard& keyboard) = 0;
  // After each step: what the program waits for now (a window tells of a
  // pause; a page shows the buttons that answer a prompt).
  virtual void waitsFor(Waiting) {}
  // The program waits for something outside the game (a file another
  // program holds; the run has told why): wait a moment, staying awake, and
  // come back.
  virtual void wait() = 0;
  // Whether the host has ended the run, and how.
  virtual std::optional<HostEnd> ended() const = 0;
  // A line the run has to say (a failure, what it waits for), for whoever
  // started it: standard error, for a terminal and a log.
  virtual void tell(std::string_view line) = 0;
  // Once, when the run has ended: the rest after the last frame, with the
  // screen as the run left it. `lingers`: the program ended by itself (its
  // farewell, a failure), and a window keeps its last picture a while for
  // the player to read.
  virtual void finish(const Frame& last, bool lingers) = 0;
};

// The host of tests and replays inside a program: nothing is shown, nothing
// is said, and nothing waits but a wait for a file, taken in short naps.
class NullHost : public Host {
 public:
  FramesKept wants() const override { return FramesKept::none; }
  void present(const Frame&) override {}
  void typeKeys(Keyboard&) override {}
  void wait() override;
  std::optional<HostEnd> ended() const override { return std::nullopt; }
  void tell(std::string_view) override {}
  void finish(const Frame&, bool) override {}
};

}  // namespace varlok
