#include "platform/speaker.hpp"

#include <algorithm>

namespace varlok {

namespace {

// The scheduled entries that have not finished at `now` are the tail of the
// list, since entries follow one another.
auto firstUnfinished(const std::deque<ToneSegment>& entries, GameTime now) {
  return std::partition_point(entries.begin(), entries.end(),
                              [now](const ToneSegment& entry) { return entry.end <= now; });
}

}  // namespace

GameTime Speaker::readyAt(GameTime now, bool background) const {
  if (!background) return idleAt(now);
  // Fewer entries than places: there is room whatever has finished.
  if (entries_.size() < backgroundCapacity) return now;
  const auto first = firstUnfinished(entries_, now);
  const auto unfinished = static_cast<std::size_t>(entries_.end() - first);
  if (unfinished < backgroundCapacity) return now;
  // A place frees when the entry that leaves the newest 255 ends.
  return (first + static_cast<std::ptrdiff_t>(unfinished - backgroundCapacity))->end;
}

void Speaker::queue(GameTime now, const SoundEntry& entry) {
  const GameTime start = idleAt(now);
  entries_.push_back({start, start + entry.units * speakerUnit, entry.hz});
}

void Speaker::stop(GameTime now) {
  while (!entries_.empty() && entries_.back().start >= now) entries_.pop_back();
  if (!entries_.empty() && entries_.back().end > now) entries_.back().end = now;
}

std::size_t Speaker::queued(GameTime now) const {
  return static_cast<std::size_t>(entries_.end() - firstUnfinished(entries_, now));
}

GameTime Speaker::idleAt(GameTime now) const { return entries_.empty() ? now : std::max(now, entries_.back().end); }

void Speaker::takeSounded(GameTime upTo, std::vector<ToneSegment>& out) {
  while (!entries_.empty() && entries_.front().start < upTo) {
    const ToneSegment& entry = entries_.front();
    const GameTime start = std::max(entry.start, takenUpTo_);
    const GameTime end = std::min(entry.end, upTo);
    if (start < end) out.push_back({start, end, entry.hz});
    if (entry.end > upTo) break;
    entries_.pop_front();
  }
  takenUpTo_ = std::max(takenUpTo_, upTo);
}

}  // namespace varlok
