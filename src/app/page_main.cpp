// The web page's program: plays the run its address describes (the page
// hands its ?keys=, ?max-polls= and ?seconds= over as the command line's
// options) in the page host, stepped from the browser's animation frames
// (varlok_animate),
// keeping the high score in the browser's storage, the trace for
// window.varlok.trace() and a recording for the share button.
#include <emscripten.h>

#include <atomic>
#include <exception>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/command_line.hpp"
#include "game/trace.hpp"
#include "host/files/screen_dump.hpp"
#include "host/web/browser_storage.hpp"
#include "host/web/page_host.hpp"
#include "platform/key_script.hpp"
#include "run/run.hpp"

namespace {

EM_JS(void, pageTraceLine, (const char* line, int length), { Module.page.traceLine(UTF8ToString(line, length)); });
EM_JS(void, pageDone, (int status), { Module.page.done(status); });
EM_JS(void, pageFailed, (const char* message), { Module.page.failed(UTF8ToString(message)); });

struct Page {
  varlok::Trace trace{[](std::string_view line) { pageTraceLine(line.data(), static_cast<int>(line.size())); }};
  std::unique_ptr<varlok::Run> run;
  std::unique_ptr<varlok::PageHost> host;
  std::atomic<bool> stop{false};
  bool done = false;
};

Page& page() {
  static Page thePage;
  return thePage;
}

}  // namespace

extern "C" {

// At every animation frame (web/page.js): what is due shows, and the run
// steps on until it has made frames beyond now. Returns 0 once the run has
// ended.
EMSCRIPTEN_KEEPALIVE int varlok_animate() {
  using namespace varlok;
  Page& p = page();
  if (!p.run || p.done) return 0;
  if (!p.host->goesOn()) return 1;
  while (p.host->catchUp()) {
    const bool goesOn = p.run->advance(p.stop);
    p.trace.stopped(p.run->machine(), p.run->state());
    if (!goesOn) {
      p.done = true;
      const int status = p.run->finish();
      p.trace.runEnds(p.run->machine(), p.run->state(), p.run->end().why, p.run->end().message);
      pageDone(status);
      return 0;
    }
  }
  p.host->draw();
  return 1;
}

// The 64,000 colour numbers of the screen as last shown, in a .pgm dump's
// order; null before the first frame.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* varlok_screen_numbers() {
  static std::vector<std::uint8_t> numbers;
  const Page& p = page();
  if (!p.host || p.host->screen() == nullptr) return nullptr;
  const std::vector<std::uint8_t> dump = varlok::screenDump(*p.host->screen(), "screen.pgm");
  const std::size_t pixels = varlok::Screen::width * varlok::Screen::height;
  numbers.assign(dump.end() - static_cast<std::ptrdiff_t>(pixels), dump.end());
  return numbers.data();
}

// The keys of the game so far as a key script, for the share button.
EMSCRIPTEN_KEEPALIVE const char* varlok_key_script() {
  static std::string text;
  Page& p = page();
  if (!p.run) return "";
  const varlok::Machine& machine = p.run->machine();
  std::ostringstream out;
  varlok::writeKeyScript(out, varlok::KeyScript{.seconds = machine.secondsRead(),
                                                .keys = varlok::KeyList(machine.keyboard().recording())});
  text = out.str();
  return text.c_str();
}
}

int main(int argc, char** argv) {
  using namespace varlok;
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  Page& p = page();
  try {
    Options options = parseCommandLine(arguments);
    RunDescription description = std::move(options.run);
    description.hiscore = storedHiscore;
    description.fileWrites = &browserStorageWrites();
    // Recorded in memory, for the share button.
    description.record = "/tmp/game.keys";
    p.run = std::make_unique<Run>(std::move(description));
    p.host = std::make_unique<PageHost>(p.run->replaying());
    p.run->begin(*p.host);
  } catch (const std::exception& error) {
    pageFailed(error.what());
    return 2;
  }
  return 0;
}
