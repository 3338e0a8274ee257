// The web page's program: plays the run its address describes (the page
// hands its ?keys=, ?max-polls= and ?seconds= over as the command line's
// options) in the page host, keeping the high score in the browser's storage,
// the trace for window.varlok.trace() and a recording for the share button.
#include <emscripten.h>

#include <exception>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/command_line.hpp"
#include "game/trace.hpp"
#include "host/screen_dump.hpp"
#include "host/web/browser_storage.hpp"
#include "host/web/page_host.hpp"
#include "platform/key_script.hpp"
#include "run/run.hpp"

namespace {

EM_JS(void, pageTraceLine, (const char* line, int length), { Module.page.traceLine(UTF8ToString(line, length)); });
EM_JS(void, pageDone, (int status), { Module.page.done(status); });
EM_JS(void, pageFailed, (const char* message), { Module.page.failed(UTF8ToString(message)); });

varlok::Run* theRun = nullptr;
varlok::PageHost* theHost = nullptr;

}  // namespace

extern "C" {

// The 64,000 colour numbers of the screen as last shown, in a .pgm dump's
// order; null before the first frame.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* varlok_screen_numbers() {
  static std::vector<std::uint8_t> numbers;
  if (theHost == nullptr || theHost->screen() == nullptr) return nullptr;
  const std::vector<std::uint8_t> dump = varlok::screenDump(*theHost->screen(), "screen.pgm");
  const std::size_t pixels = varlok::Screen::width * varlok::Screen::height;
  numbers.assign(dump.end() - static_cast<std::ptrdiff_t>(pixels), dump.end());
  return numbers.data();
}

// The keys of the game so far as a key script, for the share button.
EMSCRIPTEN_KEEPALIVE const char* varlok_key_script() {
  static std::string text;
  if (theRun == nullptr) return "";
  const varlok::Machine& machine = theRun->machine();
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
  try {
    Options options = parseCommandLine(arguments);
    RunDescription description = std::move(options.run);
    description.hiscore = storedHiscore;
    description.fileWrites = &browserStorageWrites();
    // Recorded in memory, for the share button.
    description.record = "/tmp/game.keys";
    Trace trace([](std::string_view line) { pageTraceLine(line.data(), static_cast<int>(line.size())); });
    description.watcher = &trace;

    Run run(std::move(description));
    PageHost host(run.replaying());
    theRun = &run;
    theHost = &host;
    const int status = run.play(host);
    trace.runEnds(run.machine(), run.state(), run.end().why, run.end().message);
    pageDone(status);
    return status;
  } catch (const std::exception& error) {
    pageFailed(error.what());
    return 2;
  }
}
