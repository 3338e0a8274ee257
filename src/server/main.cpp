// varlok-server: the score server. Serves the page and the API on one port,
// verifying every claimed score by replaying its key script (docs/server.md).
#include <pthread.h>
#include <signal.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "server/score_server.hpp"
#include "server/store.hpp"

namespace {

constexpr const char* usage =
    "usage: varlok-server [--port N] [--address ADDRESS] [--database PATH-or-URL] [--page FOLDER]\n"
    "                     [--rate-limit N] [--trusted-proxy ADDRESS]\n"
    "       varlok-server [--database PATH-or-URL] --delete ID\n";

constexpr const char* help =
    "Serves Varlok's page and its hall of fame's API on one port, verifying each\n"
    "claimed score by replaying its key script.\n"
    "\n"
    "  --port N                 the port (default 8080; 0: any free one, as the first line says)\n"
    "  --address ADDRESS        the address to listen on (default 127.0.0.1)\n"
    "  --database PATH-or-URL   a SQLite file, made when missing (default scores.sqlite), or\n"
    "                           postgresql://USER@HOST:PORT/DATABASE (password: PGPASSWORD or ~/.pgpass)\n"
    "  --page FOLDER            the page's files (scripts/web.sh build makes build-web/page);\n"
    "                           without it, the API alone\n"
    "  --rate-limit N           API requests a minute from one address (default 60)\n"
    "  --trusted-proxy ADDRESS  the proxy in front, whose X-Forwarded-For names its clients\n"
    "  --delete ID              remove a stored game and end\n"
    "  --help, --version\n";

// The command line as read. A set `deleted` makes main remove that game and end instead of
// serving.
struct Options {
  varlok::ServerSettings settings;
  std::string database = "scores.sqlite";
  std::string page;
  std::optional<std::int64_t> deleted;
  bool help = false;
  bool version = false;
};

// A command line that can't be used; main prints what() with the usage and exits with 2.
struct BadOption : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads the value of `option` as a whole number from `least` to `most`, both included, or throws
// BadOption. The whole text must be used up: "80x" stops stoll after 2 of 3 characters and is
// refused.
std::int64_t number(std::string_view option, const std::string& text, std::int64_t least, std::int64_t most) {
  std::size_t used = 0;
  std::int64_t value = 0;
  try {
    value = std::stoll(text, &used);
  } catch (const std::exception&) {
    // stoll throws on text without a number, the empty one included, and on one past 64 bits; zero
    // marks both as refused.
    used = 0;
  }
  // stoll itself would take "+80" and " 80", so the first character is tested as well. The test of
  // `used` comes first, which keeps text[0] from being looked at in an empty text.
  if (used == 0 || used != text.size() || text[0] == '+' || text[0] == ' ' || value < least || value > most) {
    throw BadOption(std::string(option) + " takes a whole number from " + std::to_string(least) + " to " +
                    std::to_string(most) + ", not '" + text + "'");
  }
  return value;
}

Options readOptions(int argc, char** argv) {
  Options options;
  for (int at = 1; at < argc; ++at) {
    const std::string option = argv[at];
    // Takes the next argument and moves `at` past it, so the loop doesn't read it as an option. It
    // is called inside the branch of an option that has a value, so --help and --version take
    // none.
    const auto value = [&] {
      if (at + 1 >= argc) throw BadOption(option + " needs a value");
      return std::string(argv[++at]);
    };
    if (option == "--help") {
      // Reading goes on after this, so an unknown option later on the line is still an error.
      options.help = true;
    } else if (option == "--version") {
      options.version = true;
    } else if (option == "--port") {
      // The range passed to number fits an int, so the cast loses nothing; the same holds for the
      // rate limit.
      options.settings.port = static_cast<int>(number(option, value(), 0, 65535));
    } else if (option == "--address") {
      options.settings.address = value();
    } else if (option == "--database") {
      options.database = value();
      if (options.database.empty()) throw BadOption("--database needs a file or a URL");
    } else if (option == "--page") {
      options.page = value();
    } else if (option == "--rate-limit") {
      options.settings.rateLimit = static_cast<int>(number(option, value(), 1, 1'000'000'000));
    } else if (option == "--trusted-proxy") {
      options.settings.trustedProxy = value();
    } else if (option == "--delete") {
      options.deleted = number(option, value(), 1, INT64_MAX);
    } else {
      throw BadOption("unknown option '" + option + "'");
    }
  }
  return options;
}

// The page's files, or none with a warning: the API is served either way.
varlok::PageFiles readPage(const std::string& folder) {
  // Without --page this is the normal case, so it gives no warning.
  if (folder.empty()) return {};
  try {
    // A missing folder gives false here; other file system errors, such as a folder that may not
    // be searched, throw and end in the catch below.
    if (!std::filesystem::is_regular_file(std::filesystem::path(folder) / "index.html")) {
      std::cerr << "varlok-server: no page in " << folder << " (no index.html): serving the API alone\n";
      return {};
    }
    return varlok::PageFiles(folder);
  } catch (const std::exception& error) {
    std::cerr << "varlok-server: " << error.what() << ": serving the API alone\n";
    return {};
  }
}

// Runs the server until a stop signal or until listening fails, and returns the exit status: 1
// when the port can't be taken, otherwise 0.
int serve(const Options& options, varlok::Store& store) {
  // The stop signals are taken by one thread of their own: every other
  // thread, those made from here on included, leaves them to it.
  sigset_t stops;
  sigemptyset(&stops);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, signal);
  // A new thread inherits this mask, and the ScoreServer made below starts its replay workers at
  // once, so the signals must be blocked first. Were one thread to leave them open, a signal could
  // end the process there instead of waking sigwait.
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);
  // Otherwise a write to a connection its client has closed could end the whole process.
  std::signal(SIGPIPE, SIG_IGN);

  varlok::PageFiles page = readPage(options.page);
  // Asked before the move below takes the files away.
  const bool hasPage = !page.empty();
  varlok::ScoreServer server(store, std::move(page), options.settings);
  int port = 0;
  try {
    // Bound before the line is printed, so that it names the real port even when 0 was asked for.
    // A failure returns before the stopper exists, leaving no thread to join.
    port = server.bind();
  } catch (const std::runtime_error& error) {
    std::cerr << "varlok-server: " << error.what() << '\n';
    return 1;
  }
  const std::string& address = options.settings.address;
  // An IPv6 address goes in brackets, or its colons would run into the one before the port.
  // std::endl flushes, so a program reading the output through a pipe gets the line at once.
  std::cout << "varlok-server: http://" << (address.find(':') != std::string::npos ? "[" + address + "]" : address)
            << ":" << port << "/ serves " << (hasPage ? "the page and the API" : "the API alone") << ", games in "
            << varlok::maskedDatabase(options.database) << std::endl;

  std::thread stopper([&] {
    int signal = 0;
    sigwait(&stops, &signal);
    server.stop();
  });
  // Blocks until the stopper calls stop or listening fails.
  server.serve();
  // Stopped, or the listening failed: the stopper ends before the server
  // goes, taking this signal if it still waits for one.
  pthread_kill(stopper.native_handle(), SIGTERM);
  // The stopper uses `stops` and `server` by reference, so it must have ended before they go out
  // of scope.
  stopper.join();
  return 0;
}

}  // namespace

// Exits with 2 for a bad command line, 1 for a failure and 0 otherwise. --help and --version are
// answered before the database is opened, so neither touches it.
int main(int argc, char** argv) {
  Options options;
  try {
    options = readOptions(argc, argv);
  } catch (const BadOption& bad) {
    std::cerr << "varlok-server: " << bad.what() << '\n' << usage;
    return 2;
  }
  if (options.help) {
    std::cout << usage << '\n' << help;
    return 0;
  }
  if (options.version) {
    std::cout << "varlok-server " VARLOK_VERSION "\n";
    return 0;
  }

  // Declared here so that it outlives the server, which serve gives only a reference to it.
  std::unique_ptr<varlok::Store> store;
  try {
    store = varlok::openStore(options.database);
  } catch (const varlok::StoreError& error) {
    std::cerr << "varlok-server: cannot open the database " << error.what() << '\n';
    return 1;
  }
  if (options.deleted) {
    try {
      // False means there was no such game, which ends with 1 so that a script can tell.
      if (!store->remove(*options.deleted)) {
        std::cerr << "varlok-server: no game " << *options.deleted << '\n';
        return 1;
      }
    } catch (const varlok::StoreError& error) {
      std::cerr << "varlok-server: the store failed: " << error.what() << '\n';
      return 1;
    }
    std::cout << "varlok-server: game " << *options.deleted << " removed\n";
    return 0;
  }
  return serve(options, *store);
}
