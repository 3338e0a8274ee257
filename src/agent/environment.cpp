/*
 * Drives episodes of the game for an agent: reset() copies in a start, step() plays one action
 * over several phases, and observe() gives the state as numbers or the screen as bytes. One
 * record, now_, holds the episode, counters, draw generator and frame stack, so snapshot() and
 * restore() copy it whole, and the two functions at the end turn it into checked bytes and back.
 * reset() or restore() must come before step(), and once an episode has ended step() throws until
 * one of them supplies another.
 */
#include "agent/environment.hpp"

#include "agent/byte_fields.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

namespace varlok {
namespace {

// SplitMix64: a small generator whose whole state is one number, so a
// snapshot carries it, and whose draws are the same on every machine.
std::uint64_t nextDraw(std::uint64_t& state) {
  // The state moves on with each draw, so an added or skipped draw changes all later ones for the
  // same seed.
  std::uint64_t z = (state += 0x9E37'79B9'7F4A'7C15u);
  z = (z ^ (z >> 30)) * 0xBF58'476D'1CE4'E5B9u;
  z = (z ^ (z >> 27)) * 0x94D0'49BB'1331'11EBu;
  return z ^ (z >> 31);
}

// A draw as a fraction in [0, 1), from its top 53 bits.
double fractionOf(std::uint64_t draw) { return static_cast<double>(draw >> 11) * 0x1.0p-53; }

// Runs inside the constructor's initialiser list, so bad options throw before the screen
// observation is built from them.
EnvironmentOptions checked(EnvironmentOptions options) {
  if (options.seconds && (*options.seconds < 0 || *options.seconds > 59)) {
    throw std::invalid_argument("seconds " + std::to_string(*options.seconds) + ": they are 0 to 59");
  }
  if (options.maxSteps && *options.maxSteps < 1) {
    throw std::invalid_argument("max_episode_steps " + std::to_string(*options.maxSteps) + ": at least 1");
  }
  if (options.frameskip < 1) {
    throw std::invalid_argument("frameskip " + std::to_string(options.frameskip) + ": at least 1");
  }
  // Written as a negated range so that NaN is refused too: both comparisons are false for it,
  // while "below 0 or above 1" would let it through.
  if (!(options.stickiness >= 0 && options.stickiness <= 1)) {
    throw std::invalid_argument("repeat_action_probability " + std::to_string(options.stickiness) +
                                ": a chance from 0 to 1");
  }
  if (options.noopMax < 0) {
    throw std::invalid_argument("noop_max " + std::to_string(options.noopMax) + ": 0 or more");
  }
  if (options.observation.stack < 1) {
    throw std::invalid_argument("frame_stack " + std::to_string(options.observation.stack) + ": at least 1");
  }
  return options;
}

// Null for the state kind, so screen_ may be used only after observesState() has said no.
std::shared_ptr<const ScreenObservation> screenOf(const ObservationOptions& options) {
  const int height = options.height;
  const int width = options.width;
  switch (options.kind) {
    case ObservationKind::rgb:
      return std::make_shared<const ScreenObservation>(ScreenKind::rgb, height, width);
    case ObservationKind::grayscale:
      return std::make_shared<const ScreenObservation>(ScreenKind::grayscale, height, width);
    case ObservationKind::palette:
      return std::make_shared<const ScreenObservation>(ScreenKind::palette, height, width);
    case ObservationKind::state:
      break;
  }
  if (height != Screen::height || width != Screen::width) {
    throw std::invalid_argument("a size is for the screen's observations, not the state's");
  }
  return nullptr;
}

}  // namespace

// screenOf reads options_, so options_ must stay declared before screen_ in the class: members are
// initialised in order of declaration.
Environment::Environment(EnvironmentOptions options)
    : options_(checked(std::move(options))), screen_(screenOf(options_.observation)) {}

// Makes the start for a second on first use and keeps it. The lock is held while it is built, so
// two callers asking for the same second build it once. The second alone is the key: hiscore,
// colour and playsOn come from whoever asked first, so environments sharing these starts must
// agree on them. If building throws, the entry stays empty and the next call tries again.
const Episode& Environment::Starts::of(int seconds, const EnvironmentOptions& options) {
  const std::scoped_lock lock(mutex_);
  std::unique_ptr<const Episode>& start = made_[seconds];
  if (!start) {
    start = std::make_unique<const Episode>(EpisodeStart{seconds, options.hiscore, options.colour, options.playsOn});
  }
  return *start;
}

void Environment::reset(std::uint64_t seed) {
  // Without a fixed second the seed picks one: seed 125 starts at second 5.
  const int seconds = options_.seconds.value_or(static_cast<int>(seed % 60));
  // In place, so that the screen stays where a caller's view of it points.
  now_.episode = starts_->of(seconds, options_);
  now_.episode->keepFrames(kept_);
  now_.seed = seed;
  now_.steps = 0;
  now_.episodeReturn = 0;
  now_.last = Action::none;
  now_.generator = seed;
  now_.withGenerator = true;
  now_.ended = false;
  began_ = std::chrono::steady_clock::now();
  // The count runs from 0 to noopMax inclusive, hence the + 1: with 30 the draw is taken modulo
  // 31. With 0 nothing is drawn, so the generator still equals the seed at the first step.
  if (options_.noopMax > 0) {
    const auto noops = nextDraw(now_.generator) % static_cast<std::uint64_t>(options_.noopMax + 1);
    for (std::uint64_t phase = 0; phase < noops && !now_.episode->over(); ++phase) now_.episode->step(Action::none);
    // The idle phases can themselves end the episode; step() then refuses until another reset.
    now_.ended = now_.episode->over();
  }
  const std::size_t stack = static_cast<std::size_t>(options_.observation.stack);
  if (stack > 1) {
    const std::size_t bytes = frameBytes();
    // There are no earlier frames yet, so the first one fills each slot. Newest is set to the last
    // slot, which makes the next step overwrite slot 0.
    now_.stack.resize(bytes * stack);
    observeNow(std::span(now_.stack).first(bytes));
    for (std::size_t frame = 1; frame < stack; ++frame) {
      std::memcpy(now_.stack.data() + frame * bytes, now_.stack.data(), bytes);
    }
    now_.newest = stack - 1;
  }
}

const Episode& Environment::episode() const {
  if (!now_.episode) throw std::logic_error("call reset() first");
  return *now_.episode;
}

// Wall time since the last reset(); restore() leaves the starting point alone.
double Environment::episodeTime() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - began_).count();
}

Environment::Snapshot Environment::snapshot(bool withGenerator) const {
  if (!now_.episode) throw std::logic_error("call reset() first");
  Snapshot snapshot = now_;
  snapshot.withGenerator = withGenerator;
  // Zeroed so that a snapshot without its generator doesn't carry the number along; restore() goes
  // by the flag, not by the zero.
  if (!withGenerator) snapshot.generator = 0;
  return snapshot;
}

// All checks come before the first assignment, so a refused snapshot leaves the running episode as
// it was.
void Environment::restore(const Snapshot& snapshot) {
  if (!snapshot.episode) throw std::logic_error("the snapshot holds no episode");
  const std::size_t stack = static_cast<std::size_t>(options_.observation.stack);
  // A stack of 1 keeps no stored frames, so its snapshot must have none. Newest must be below the
  // stack's length because unstack() computes its split from it.
  if (snapshot.stack.size() != (stack > 1 ? stack * frameBytes() : 0) || (stack > 1 && snapshot.newest >= stack)) {
    throw std::logic_error("the snapshot was taken of another observation");
  }
  // Saved before now_ is overwritten: a snapshot without a generator continues with this
  // environment's own draws, so repeated restores can play out differently.
  const std::uint64_t generator = now_.generator;
  now_ = snapshot;
  if (!snapshot.withGenerator) now_.generator = generator;
  now_.withGenerator = true;
  // The copied episode gets this environment's setting, and the frames it brought along are taken
  // and dropped.
  now_.episode->keepFrames(kept_);
  now_.episode->takeFrames();
}

void Environment::keepFrames(FramesKept kept) {
  // Remembered even with no episode, since reset() and restore() apply it to the episode they copy
  // in.
  kept_ = kept;
  if (now_.episode) now_.episode->keepFrames(kept);
}

std::vector<Frame> Environment::takeFrames() {
  return now_.episode ? now_.episode->takeFrames() : std::vector<Frame>{};
}

Transition Environment::step(Action action) {
  if (!now_.episode) throw std::logic_error("call reset() before step()");
  if (now_.ended) throw std::logic_error("the episode is over: call reset()");
  Transition t;
  for (int phase = 0; phase < options_.frameskip && !now_.episode->over(); ++phase) {
    Action typed = action;
    // Each phase draws its own chance, and none is drawn at stickiness 0. Since last becomes what
    // was typed, a repeat reaches back one phase, not one step. With stickiness 0.25, last X and
    // action Y, draws of 0.1, 0.6, 0.2 and 0.9 type X, Y, Y, Y: the third repeats a Y.
    if (options_.stickiness > 0 && fractionOf(nextDraw(now_.generator)) < options_.stickiness) typed = now_.last;
    now_.last = typed;
    const StepResult result = now_.episode->step(typed);
    // Score and guns lost add up over the phases and a game over in any of them is kept, while
    // terminated and polls are those of the last phase played.
    t.reward += result.scoreGained;
    t.gameOver = t.gameOver || result.gameOver;
    t.gunsLost += result.gunsLost;
    t.terminated = result.over;
    t.polls = result.polls;
  }
  t.action = now_.last;
  ++now_.steps;
  now_.episodeReturn += t.reward;
  // The limit counts calls of step(), not phases, and an episode that ends on its last allowed
  // step is terminated, not truncated.
  t.truncated = !t.terminated && options_.maxSteps && now_.steps >= *options_.maxSteps;
  now_.ended = t.terminated || t.truncated;
  // One frame per step enters the stack, the one after the last phase.
  if (options_.observation.stack > 1) stackNewest();
  return t;
}

std::vector<std::size_t> Environment::observationShape() const {
  std::vector<std::size_t> shape;
  const ObservationOptions& o = options_.observation;
  if (o.stack > 1) shape.push_back(static_cast<std::size_t>(o.stack));
  if (observesState()) {
    shape.push_back(varlok::observationSize(o.fields));
  } else {
    shape.push_back(static_cast<std::size_t>(o.height));
    shape.push_back(static_cast<std::size_t>(o.width));
    if (o.kind == ObservationKind::rgb) shape.push_back(3);
  }
  return shape;
}

// Counted in elements, floats for the state and bytes for a picture, whereas frameBytes() is in
// bytes for one frame. Ten state numbers with a stack of 4 give 40 here and 40 bytes there.
std::size_t Environment::observationSize() const {
  const std::size_t one = observesState() ? varlok::observationSize(options_.observation.fields) : screen_->size();
  return one * static_cast<std::size_t>(options_.observation.stack);
}

std::size_t Environment::frameBytes() const {
  return observesState() ? varlok::observationSize(options_.observation.fields) * sizeof(float) : screen_->size();
}

void Environment::observeNow(std::span<std::uint8_t> bytes) const {
  const Episode& now = episode();
  if (observesState()) {
    // Gathered in a real float array and then copied, because a byte buffer need not be aligned
    // for floats.
    float numbers[allFieldsSize];
    const std::size_t count = varlok::observationSize(options_.observation.fields);
    now.observe(options_.observation.fields, std::span(numbers, count));
    std::memcpy(bytes.data(), numbers, count * sizeof(float));
  } else {
    screen_->observe(now.machine(), bytes);
  }
}

void Environment::stackNewest() {
  const std::size_t bytes = frameBytes();
  // The stack is a ring: with 4 frames and newest 3, the next goes to slot 0, over the oldest.
  now_.newest = (now_.newest + 1) % static_cast<std::size_t>(options_.observation.stack);
  observeNow(std::span(now_.stack).subspan(now_.newest * bytes, bytes));
}

namespace {

// The stacked frames oldest first: those after the newest, then up to it.
void unstack(std::span<const std::uint8_t> stack, std::size_t newest, std::size_t frameBytes, std::uint8_t* to) {
  // With 4 frames and newest 1 the split falls after slot 1, so slots 2, 3, 0, 1 are written. With
  // newest 3 the first copy is empty and the order is already right.
  const std::size_t split = (newest + 1) * frameBytes;
  to = std::copy(stack.begin() + static_cast<std::ptrdiff_t>(split), stack.end(), to);
  std::copy(stack.begin(), stack.begin() + static_cast<std::ptrdiff_t>(split), to);
}

}  // namespace

void Environment::observe(std::span<float> out) const {
  if (!now_.episode) throw std::logic_error("call reset() first");
  if (!observesState()) throw std::logic_error("the observation is a picture, not the state");
  if (out.size() != observationSize()) throw std::invalid_argument("an observation of the wrong size");
  if (options_.observation.stack > 1) {
    unstack(now_.stack, now_.newest, frameBytes(), reinterpret_cast<std::uint8_t*>(out.data()));
  } else {
    episode().observe(options_.observation.fields, out);
  }
}

void Environment::observe(std::span<std::uint8_t> out) const {
  if (!now_.episode) throw std::logic_error("call reset() first");
  if (observesState()) throw std::logic_error("the observation is the state, not a picture");
  if (out.size() != observationSize()) throw std::invalid_argument("an observation of the wrong size");
  if (options_.observation.stack > 1) {
    unstack(now_.stack, now_.newest, frameBytes(), out.data());
  } else {
    screen_->observe(episode().machine(), out);
  }
}

namespace {

// What snapshots of environments begin with.
constexpr std::string_view snapshotMagic = "VARLOKES";

}  // namespace

// The order of fields is the format: snapshotFromBytes() reads them in the same order, so a change
// here needs the same change there and another snapshotFormat.
std::vector<std::uint8_t> snapshotToBytes(const Environment::Snapshot& snapshot) {
  if (!snapshot.episode) throw std::logic_error("the snapshot holds no episode");
  bytes::Writer out;
  for (const char c : snapshotMagic) out.u8(static_cast<std::uint8_t>(c));
  out.u64(snapshotFormat);
  out.u64(snapshot.seed);
  out.u64(static_cast<std::uint64_t>(snapshot.steps));
  out.f64(snapshot.episodeReturn);
  out.u8(static_cast<std::uint8_t>(snapshot.last));
  out.u64(snapshot.generator);
  out.u8(snapshot.withGenerator ? 1 : 0);
  out.u8(snapshot.ended ? 1 : 0);
  out.blob(snapshot.stack);
  out.u64(snapshot.newest);
  out.blob(snapshot.episode->bytes());
  // The sum is taken before its own eight bytes are appended, so it covers everything ahead of
  // them, the magic included.
  out.u64(bytes::checksum(out.out()));
  return std::move(out.out());
}

Environment::Snapshot snapshotFromBytes(std::span<const std::uint8_t> data) {
  // The head is the 8 magic letters and the 8-byte format; with the checksum, anything under 24
  // bytes is refused before it is read.
  const std::size_t head = snapshotMagic.size() + 8;
  if (data.size() < head + 8 || !std::equal(snapshotMagic.begin(), snapshotMagic.end(), data.begin())) {
    throw std::invalid_argument("not a snapshot of a varlok environment");
  }
  bytes::Reader in(data.subspan(snapshotMagic.size()));
  // Checked ahead of the checksum, so that a snapshot of another format is reported as that and
  // not as damaged.
  if (const std::uint64_t format = in.u64(); format != snapshotFormat) {
    throw std::invalid_argument("a snapshot of format " + std::to_string(format) + ": this varlok reads format " +
                                std::to_string(snapshotFormat) + " only");
  }
  const auto body = data.first(data.size() - 8);
  if (bytes::Reader(data.last(8)).u64() != bytes::checksum(body)) {
    throw std::invalid_argument("the snapshot is damaged: its checksum does not match");
  }
  bytes::Reader fields(body.subspan(head));
  Environment::Snapshot snapshot;
  snapshot.seed = fields.u64();
  snapshot.steps = static_cast<std::int64_t>(fields.u64());
  snapshot.episodeReturn = fields.f64();
  const std::uint8_t last = fields.u8();
  // Checked as a number before the cast, so no value outside the actions becomes an Action.
  if (last >= actionCount) throw std::invalid_argument("the snapshot holds no action " + std::to_string(last));
  snapshot.last = static_cast<Action>(last);
  snapshot.generator = fields.u64();
  snapshot.withGenerator = fields.u8() != 0;
  snapshot.ended = fields.u8() != 0;
  const auto stack = fields.blob();
  // The blob is only a view into the caller's bytes, so it is copied. Whether its size and newest
  // suit an environment is left to restore(), which knows the options.
  snapshot.stack.assign(stack.begin(), stack.end());
  snapshot.newest = fields.u64();
  snapshot.episode = Episode::fromBytes(fields.blob());
  // The body excludes the checksum, so the fields must use it up exactly; too few bytes already
  // throw in the reader.
  if (!fields.done()) throw std::invalid_argument("the snapshot has bytes after its end");
  return snapshot;
}

}  // namespace varlok
