// The web page's program: plays the player's games in the page host, stepped
// from the browser's animation frames (varlok_animate), keeping the high
// score in the browser's storage and each finished game for the page's hall
// of fame; and plays back key scripts to watch (a game of the hall, a file
// dropped on the page, the address's ?keys=) against their own starting
// high score, held in memory, over the player's game, which waits beneath.
// The address's ?max-polls= and ?seconds= come as the command line's options
// and hold for the first program. window.varlok.trace() has the trace of the
// program shown.
#include <emscripten.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <istream>
#include <memory>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/command_line.hpp"
#include "game/program.hpp"
#include "game/trace.hpp"
#include "host/files/screen_dump.hpp"
#include "host/present/notices.hpp"
#include "host/web/browser_storage.hpp"
#include "host/web/page_host.hpp"
#include "host/web/text_panel.hpp"
#include "platform/key_script.hpp"
#include "run/run.hpp"

namespace varlok {
namespace {

EM_JS(void, pageSession, (int id, int watching), { Module.page.session(id, watching); });
EM_JS(void, pageTraceLine, (const char* line, int length), { Module.page.traceLine(UTF8ToString(line, length)); });
EM_JS(void, pageDone, (int status, const char* message), { Module.page.done(status, UTF8ToString(message)); });
EM_JS(void, pageFailed, (const char* message), { Module.page.failed(UTF8ToString(message)); });
EM_JS(void, pageGameFinished,
      (double score, int game, int monochrome, double seconds, double polls, const char* keys, const char* hiscore), {
        Module.page.gameFinished(score, game, monochrome, seconds, polls, UTF8ToString(keys), UTF8ToString(hiscore));
      });

constexpr std::string_view pausedNotice = "Paused \u2014 any key";
constexpr std::string_view playAgainNotice = "Enter or Space: play again";
constexpr std::string_view backNotice = "Any key: back to your game";
// The games before a watched one run unseen, a slice of each animation
// frame at a time.
constexpr auto skipSlice = std::chrono::milliseconds(10);

struct Session {
  std::unique_ptr<Run> run;
  std::unique_ptr<PageHost> host;
  Trace trace{[](std::string_view line) { pageTraceLine(line.data(), static_cast<int>(line.size())); }};
  int id = 0;
  // Watched: the poll of the script's last key, and the game to show (the
  // ones before it run unseen; 0 shows all).
  bool watching = false;
  std::int64_t lastKeyPoll = 0;
  std::int32_t shownFrom = 0;
  // The run has ended, or a watched script has run out of keys at a wait;
  // announced once the page has shown all it made.
  bool over = false;
  bool announced = false;
  Stop stop = Stop::startUp;
  GameTime gameStart = 0;
  GameTime gameOverAt = 0;
};

struct Page {
  Notices notices;
  TextPanel panel;
  // The address's options, for the first program.
  std::optional<RunDescription> first;
  std::shared_ptr<Session> player;   // the player's program
  std::shared_ptr<Session> watched;  // a script played back over it
  int sessions = 0;
  const std::atomic<bool> neverStopped{false};

  Session* shown() const { return watched ? watched.get() : player.get(); }
};

Page& page() {
  static Page thePage;
  return thePage;
}

void notePause(Page& p, const std::shared_ptr<Session>& s) {
  std::weak_ptr<Session> weak = s;
  p.notices.showWhile(std::string(pausedNotice), [weak] {
    const auto held = weak.lock();
    return held && page().shown() == held.get() && held->stop == Stop::pause && !held->over;
  });
}

void noteOver(Page& p, const std::shared_ptr<Session>& s) {
  std::weak_ptr<Session> weak = s;
  const bool back = s->watching && p.player;
  p.notices.showWhile(std::string(back ? backNotice : playAgainNotice), [weak] {
    const auto held = weak.lock();
    return held && page().shown() == held.get() && held->announced;
  });
}

// Says that the program shown is over, once all it made is shown.
void announce(Page& p, const std::shared_ptr<Session>& s, int status, const std::string& message) {
  s->announced = true;
  pageDone(status, message.c_str());
  noteOver(p, s);
}

// The page shows this run now: its keys from here on, its trace, its pause.
void showSession(Page& p, const std::shared_ptr<Session>& s) {
  dropTypedKeys();
  s->host->standStill();
  pageSession(s->id, s->watching ? 1 : 0);
  if (s->announced) {
    noteOver(p, s);
  } else if (s->stop == Stop::pause) {
    notePause(p, s);
  }
}

std::shared_ptr<Session> makeSession(Page& p, RunDescription description, std::int32_t shownFrom) {
  auto s = std::make_shared<Session>();
  s->run = std::make_unique<Run>(std::move(description));
  s->watching = s->run->replaying();
  s->host = std::make_unique<PageHost>(s->watching, p.notices);
  s->shownFrom = shownFrom;
  s->id = ++p.sessions;
  return s;
}

// The description of the next program: the address's for the first.
RunDescription nextDescription(Page& p) {
  RunDescription description = p.first.value_or(RunDescription{});
  p.first.reset();
  return description;
}

void startPlayer(Page& p) {
  RunDescription description = nextDescription(p);
  description.hiscore = storedHiscore;
  description.fileWrites = &browserStorageWrites();
  // For the hall of fame and the share button: the game so far replays.
  description.keepsItsStart = true;
  p.watched.reset();
  p.player = makeSession(p, std::move(description), 0);
  p.player->run->begin(*p.player->host);
  showSession(p, p.player);
}

// A finished game of the player's, for the hall of fame: its whole run
// until then, which replays it from the stored high score it started from.
void keepFinishedGame(Session& s) {
  const Run::SoFar soFar = s.run->soFar();
  KeyScript script = soFar.script;
  script.hiscore = soFar.hiscore.value_or(std::vector<std::uint8_t>{});
  std::ostringstream text;
  writeKeyScript(text, script);
  const GameState& state = s.run->state();
  pageGameFinished(static_cast<double>(state.score), state.place.game, state.monochrome,
                   static_cast<double>(s.gameOverAt - s.gameStart) / timerHz, static_cast<double>(soFar.polls),
                   text.str().c_str(), toBase64(script.hiscore).c_str());
}

void finishRun(Page& p, const std::shared_ptr<Session>& s) {
  const int status = s->run->finish();
  const RunEnd& end = s->run->end();
  s->trace.runEnds(s->run->machine(), s->run->state(), end.why, end.message);
  s->over = true;
  if (end.why == End::error) p.notices.tell(end.message, Notices::Clock::now());
  announce(p, s, status, end.why == End::error ? end.message : std::string());
}

// One step of the run shown; false when it stands still from now on.
bool stepOnce(Page& p, const std::shared_ptr<Session>& s) {
  const Stop before = s->stop;
  const bool goesOn = s->run->advance(p.neverStopped);
  const Machine& machine = s->run->machine();
  const GameState& state = s->run->state();
  s->trace.stopped(machine, state);
  s->stop = state.place.stop;
  if (s->stop == Stop::playerPhase && state.place.phase == 1) s->gameStart = machine.now();
  if (s->stop == Stop::gameOver) s->gameOverAt = machine.now();
  // Kept once game over has thrown away the keys pressed during play.
  if (before == Stop::gameOver && !s->watching) keepFinishedGame(*s);
  if (!goesOn) {
    finishRun(p, s);
    return false;
  }
  if (s->stop == Stop::pause && before != Stop::pause) notePause(p, s);
  // A watched script whose keys have all been typed and taken, at a wait
  // outside play that has polled since: only a key would go on from here,
  // and none will come.
  if (s->watching && pollsAt(s->stop) && s->stop != Stop::playerPhase && machine.polls() > s->lastKeyPoll &&
      machine.keyboard().waiting() == 0) {
    s->over = true;
    return false;
  }
  return true;
}

void stepOn(Page& p, const std::shared_ptr<Session>& s) {
  if (!s->host->goesOn()) return;
  const auto unseen = [&] { return s->run->state().place.game < s->shownFrom; };
  if (unseen()) {
    s->host->skip(true);
    const auto until = std::chrono::steady_clock::now() + skipSlice;
    while (unseen() && std::chrono::steady_clock::now() < until) {
      if (!stepOnce(p, s)) break;
    }
    if (!unseen() || s->over) s->host->skip(false);
    return;
  }
  while (s->host->catchUp()) {
    if (!stepOnce(p, s)) return;
  }
}

// Reads a key script held in memory, as from a file of this name.
class Bytes : public std::streambuf {
 public:
  Bytes(char* data, std::size_t length) { setg(data, data, data + length); }
};

std::string refusal;

}  // namespace
}  // namespace varlok

extern "C" {

// At every animation frame (web/page.js): what is due shows, and the run
// shown steps on until it has made frames beyond now; nothing steps while a
// panel is open.
EMSCRIPTEN_KEEPALIVE void varlok_animate() {
  using namespace varlok;
  Page& p = page();
  const std::shared_ptr<Session> s = p.watched ? p.watched : p.player;
  if (!s) return;
  if (!p.panel.lines.empty()) {
    s->host->standStill();
  } else if (!s->over) {
    stepOn(p, s);
  } else if (!s->announced && s->host->goesOn() && s->host->catchUp()) {
    // A watched script ran out: the screen as it stands, past the last
    // frame boundary.
    s->host->finish(s->run->machine().lastFrame(), false);
    announce(p, s, 0, {});
  }
  s->host->draw(p.panel);
}

// A new program of the player's, in place of the one that ended (and of a
// game being watched).
EMSCRIPTEN_KEEPALIVE void varlok_play() {
  try {
    varlok::startPlayer(varlok::page());
  } catch (const std::exception& error) {
    varlok::pageFailed(error.what());
  }
}

// Watches the key script of `length` bytes at `text`, read as the file
// `name`, from game `game` on (0: from the start); its starting high score
// is its hiscore line's, held in memory. Returns null, or why the script
// cannot be played (one line naming `name`), and nothing changes.
EMSCRIPTEN_KEEPALIVE const char* varlok_watch(char* text, int length, const char* name, int game) {
  using namespace varlok;
  Page& p = page();
  try {
    Bytes bytes(text, static_cast<std::size_t>(length));
    std::istream in(&bytes);
    KeyScript script = readKeyScript(in, name);
    RunDescription description = nextDescription(p);
    description.hiscoreInMemory = script.hiscore;
    const std::int64_t lastKeyPoll = script.keys.lastPoll();
    description.script = std::move(script);
    auto s = makeSession(p, std::move(description), game);
    s->lastKeyPoll = lastKeyPoll;
    p.watched = std::move(s);
    p.watched->run->begin(*p.watched->host);
    showSession(p, p.watched);
    return nullptr;
  } catch (const std::exception& error) {
    refusal = error.what();
    return refusal.c_str();
  }
}

// Leaves the game being watched: back to the player's program, or a new
// one when there is none.
EMSCRIPTEN_KEEPALIVE void varlok_leave() {
  using namespace varlok;
  Page& p = page();
  p.watched.reset();
  if (p.player) {
    showSession(p, p.player);
  } else {
    varlok_play();
  }
}

// The watched game at 1, 4 or 16 times its speed.
EMSCRIPTEN_KEEPALIVE void varlok_speed(int times) {
  if (varlok::page().watched) varlok::page().watched->host->setSpeed(times);
}

// The panel drawn over the picture, its lines apart by "\n", `chosen` the
// one marked; empty text closes it, and the run shown goes on.
EMSCRIPTEN_KEEPALIVE void varlok_panel(const char* text, int chosen) {
  using namespace varlok;
  TextPanel& panel = page().panel;
  const bool wasOpen = !panel.lines.empty();
  panel = {{}, chosen};
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) panel.lines.push_back(line);
  if (wasOpen && panel.lines.empty()) dropTypedKeys();
}

// A notice of the page's own ("Volume 80%", a failure), for a while.
EMSCRIPTEN_KEEPALIVE void varlok_notice(const char* text) {
  varlok::page().notices.tell(text, varlok::Notices::Clock::now());
}

// The notice shown now; empty for none.
EMSCRIPTEN_KEEPALIVE const char* varlok_notice_shown() {
  static std::string text;
  text = varlok::page().notices.current(varlok::Notices::Clock::now());
  return text.c_str();
}

// Where the program shown stands ("colourQuestion", "playerPhase", ...).
EMSCRIPTEN_KEEPALIVE const char* varlok_stop() {
  using varlok::Stop;
  const varlok::Session* s = varlok::page().shown();
  switch (s == nullptr ? Stop::startUp : s->stop) {
    case Stop::startUp:
      return "startUp";
    case Stop::colourQuestion:
      return "colourQuestion";
    case Stop::startPrompt:
      return "startPrompt";
    case Stop::playerPhase:
      return "playerPhase";
    case Stop::pause:
      return "pause";
    case Stop::gameOver:
      return "gameOver";
    case Stop::hiscoreBusy:
      return "hiscoreBusy";
    case Stop::gameOverPrompt:
      return "gameOverPrompt";
    case Stop::ended:
      return "ended";
  }
  return "";
}

// The program shown, as bits: 1 it is over, 2 it is a game watched, 4 the
// player's program waits beneath it.
EMSCRIPTEN_KEEPALIVE int varlok_shown() {
  const varlok::Page& p = varlok::page();
  const varlok::Session* s = p.shown();
  if (s == nullptr) return 0;
  return (s->announced ? 1 : 0) | (s->watching ? 2 : 0) | (p.watched && p.player ? 4 : 0);
}

// The 64,000 colour numbers of the screen as last shown, in a .pgm dump's
// order; null before the first frame.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* varlok_screen_numbers() {
  static std::vector<std::uint8_t> numbers;
  const varlok::Session* s = varlok::page().shown();
  if (s == nullptr || s->host->screen() == nullptr) return nullptr;
  const std::vector<std::uint8_t> dump = varlok::screenDump(*s->host->screen(), "screen.pgm");
  const std::size_t pixels = varlok::Screen::width * varlok::Screen::height;
  numbers.assign(dump.end() - static_cast<std::ptrdiff_t>(pixels), dump.end());
  return numbers.data();
}

// The player's game so far as a key script, with its starting high score,
// for the share button; empty before the first program.
EMSCRIPTEN_KEEPALIVE const char* varlok_key_script() {
  static std::string text;
  const varlok::Page& p = varlok::page();
  if (!p.player) return "";
  const varlok::Run::SoFar soFar = p.player->run->soFar();
  varlok::KeyScript script = soFar.script;
  script.hiscore = soFar.hiscore.value_or(std::vector<std::uint8_t>{});
  std::ostringstream out;
  varlok::writeKeyScript(out, script);
  text = out.str();
  return text.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* varlok_version() { return VARLOK_VERSION; }
}

// Reads the address's options; the page then starts the first program
// (varlok_play or varlok_watch).
int main(int argc, char** argv) {
  using namespace varlok;
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  try {
    page().first = parseCommandLine(arguments).run;
  } catch (const std::exception& error) {
    pageFailed(error.what());
    return 2;
  }
  return 0;
}
