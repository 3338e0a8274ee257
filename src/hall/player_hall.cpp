/*
 * Takes finished games off the game's thread, and lists, replays and exports kept ones. stepped()
 * queues a game; the worker thread stores it, posts a notice for news() and then sends it when a
 * sender was given. lock_ guards the queue, closing_ and the notice, while storeLock_ guards the
 * store. The store can call tell() while storeLock_ is held, so lock_ may be taken inside
 * storeLock_ but not the other way round. Failures come back as text for the player.
 */
#include "hall/player_hall.hpp"

#include <ctime>
#include <iostream>
#include <sstream>

#include "hall/playback.hpp"
#include "host/files/numbered_name.hpp"
#include "host/files/output_file.hpp"

namespace varlok {
namespace {

constexpr int listed = 10;
// A playback ends at the end of its script: this far at most.
constexpr std::int64_t longestPlayback = 10'000'000;

}  // namespace

PlayerHall::PlayerHall(std::filesystem::path file, std::string version, std::filesystem::path exports,
                       std::optional<GameSender> sender)
    : keeper_(std::move(version)), exports_(std::move(exports)), sender_(std::move(sender)) {
  // The store is settled before the worker starts. A failure leaves store_ empty and the reason in
  // storeFailure_, and this run's games can still be sent and watched.
  try {
    store_.emplace(std::move(file), [this](const std::string& line) { tell(line); });
  } catch (const HallError& error) {
    storeFailure_ = error.what();
    tell(std::string("no hall of fame: ") + error.what());
  }
  worker_ = std::thread(&PlayerHall::work, this);
}

PlayerHall::~PlayerHall() {
  {
    const std::lock_guard lock(lock_);
    closing_ = true;
  }
  wake_.notify_one();
  // The worker leaves only once the queue is empty, so the join waits for games still queued to be
  // stored and sent.
  worker_.join();
}

void PlayerHall::tell(const std::string& line) {
  std::cerr << "varlok: " + line + "\n" << std::flush;
  const std::lock_guard lock(lock_);
  news_ = line;
}

void PlayerHall::stepped(Run& run) {
  std::optional<KeptGame> finished = keeper_.stepped(run, std::chrono::system_clock::now());
  if (!finished) return;
  // Copied before the move below; watchLast() plays this copy even when the store could not keep
  // the game.
  last_ = *finished;
  {
    const std::lock_guard lock(lock_);
    waiting_.push_back(std::move(*finished));
  }
  wake_.notify_one();
}

void PlayerHall::work() {
  for (;;) {
    std::unique_lock lock(lock_);
    wake_.wait(lock, [this] { return closing_ || !waiting_.empty(); });
    if (waiting_.empty()) return;
    KeptGame game = std::move(waiting_.front());
    waiting_.pop_front();
    // Storing and sending may take seconds, so the lock is let go first and stepped() and news()
    // do not wait for them.
    lock.unlock();

    std::string kept;
    {
      const std::lock_guard store(storeLock_);
      if (store_) {
        try {
          game.id = store_->keep(game);
          kept = "kept in the hall of fame at number " + std::to_string(store_->rankOf(game.id));
        } catch (const HallError& error) {
          kept = std::string("not kept: ") + error.what();
        }
      } else {
        kept = "not kept: " + storeFailure_;
      }
    }
    // The notice's first word decides its way: failures go to standard error too, so their wording
    // must keep starting with "not".
    if (kept.starts_with("not")) {
      tell(kept);
    } else {
      const std::lock_guard news(lock_);
      news_ = kept;
    }
    // Sent whether or not the disk kept it; the answer shows after the
    // keeping's notice.
    if (sender_) tell(sender_->send(game));
  }
}

std::string PlayerHall::news() {
  const std::lock_guard lock(lock_);
  // Reading empties the notice, so it is handed out once; an unread one is replaced by the next.
  return std::exchange(news_, {});
}

HallView PlayerHall::top() {
  HallView view;
  const std::lock_guard lock(storeLock_);
  if (!store_) {
    view.failure = "No hall of fame: " + storeFailure_;
    return view;
  }
  try {
    for (const KeptGame& game : store_->best(listed)) {
      view.rows.push_back({game.id, game.score, localDay(game.date), game.seconds, game.colour});
    }
  } catch (const HallError& error) {
    view.failure = error.what();
  }
  return view;
}

std::optional<KeptGame> PlayerHall::find(std::int64_t id, std::string& failure) {
  std::optional<KeptGame> game;
  {
    const std::lock_guard lock(storeLock_);
    if (!store_) {
      failure = "no hall of fame: " + storeFailure_;
      return std::nullopt;
    }
    try {
      game = store_->game(id);
    } catch (const HallError& error) {
      failure = error.what();
      return std::nullopt;
    }
  }
  if (!game) failure = "the hall of fame has no game " + std::to_string(id);
  return game;
}

std::string PlayerHall::watch(std::int64_t id, Host& screen) {
  std::string failure;
  const std::optional<KeptGame> game = find(id, failure);
  return game ? play(*game, screen) : failure;
}

std::string PlayerHall::save(std::int64_t id) {
  std::string failure;
  const std::optional<KeptGame> game = find(id, failure);
  if (!game) return "not saved: " + failure;
  std::ostringstream text;
  try {
    writeKeyScript(text, scriptOf(*game));
  } catch (const KeyScriptError& error) {
    return std::string("not saved: ") + error.what();
  }
  // Made when first needed, as the videos' folder is.
  std::error_code ignored;
  std::filesystem::create_directories(exports_, ignored);
  const NumberedName name = reserveNumberedName(exports_, ".keys");
  if (name.path.empty()) return "not saved: " + name.failure;
  try {
    OutputFile file(name.path.string(), "key script");
    file.write(text.str());
    if (file.complete()) return "saved " + name.path.string();
    failure = file.failure().value_or("cannot write " + name.path.string());
  } catch (const OutputError& error) {
    failure = error.what();
  }
  // The file object ended with the try block; removing the reserved name keeps a failed save from
  // leaving a partial file.
  std::filesystem::remove(name.path, ignored);
  return "not saved: " + failure;
}

std::string PlayerHall::watchLast(Host& screen) {
  if (last_) return play(*last_, screen);
  std::optional<std::int64_t> latest;
  {
    const std::lock_guard lock(storeLock_);
    if (!store_) return "no hall of fame: " + storeFailure_;
    try {
      latest = store_->latest();
    } catch (const HallError& error) {
      return error.what();
    }
  }
  if (!latest) return "no game kept yet";
  // storeLock_ is released above because watch() takes it again in find().
  return watch(*latest, screen);
}

// An empty answer means the playback ran; otherwise it is the reason it could not.
std::string PlayerHall::play(const KeptGame& game, Host& screen) {
  try {
    Run playback(playbackOf(scriptOf(game), longestPlayback));
    playback.play(screen);
    return {};
  } catch (const KeyScriptError& error) {
    return error.what();
  } catch (const PlaybackError& error) {
    return error.what();
  } catch (const RunError& error) {
    return error.what();
  }
}

// The day can differ from the UTC one: "2024-05-01T23:30:00Z" two hours east of UTC is 2024-05-02.
// Text that does not parse gives its first ten characters.
std::string localDay(const std::string& utc) {
  std::tm when{};
  if (strptime(utc.c_str(), "%Y-%m-%dT%H:%M:%SZ", &when) == nullptr) return utc.substr(0, 10);
  const std::time_t seconds = timegm(&when);
  std::tm local{};
  localtime_r(&seconds, &local);
  char day[sizeof "2024-05-01"];
  std::strftime(day, sizeof day, "%Y-%m-%d", &local);
  return day;
}

}  // namespace varlok
