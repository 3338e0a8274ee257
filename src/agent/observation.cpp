#include "agent/observation.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>

#include "game/observed_fields.hpp"

namespace varlok {
namespace {

// Writes each field's numbers in turn.
class Numbers {
 public:
  explicit Numbers(float* out) : out_(out) {}

  void integer(std::string_view, std::int64_t value) { put(static_cast<float>(value)); }
  void single(std::string_view, float value) { put(value); }
  void key(std::string_view, std::string_view text) { put(text.empty() ? 0 : static_cast<unsigned char>(text.back())); }
  void list(std::string_view, std::initializer_list<std::int64_t> values) {
    for (const std::int64_t v : values) put(static_cast<float>(v));
  }
  void bats(std::string_view, int count, std::initializer_list<const BatArray*> columns) {
    for (int k = 1; k <= mostBats; ++k) {
      for (const BatArray* column : columns) put(k <= count ? (*column)[static_cast<std::size_t>(k)] : 0);
    }
  }

 private:
  void put(float value) { *out_++ = value; }

  float* out_;
};

// Lists each field with its place.
class Places {
 public:
  void integer(std::string_view name, std::int64_t) { add(name, 1); }
  void single(std::string_view name, float) { add(name, 1); }
  void key(std::string_view name, std::string_view) { add(name, 1); }
  void list(std::string_view name, std::initializer_list<std::int64_t> values) { add(name, values.size()); }
  void bats(std::string_view name, int, std::initializer_list<const BatArray*> columns) {
    add(name, mostBats * columns.size());
  }

  std::vector<ObservationField> fields;

 private:
  void add(std::string_view name, std::size_t count) {
    const std::size_t offset = fields.empty() ? 0 : fields.back().offset + fields.back().count;
    fields.push_back({name, offset, count, {}});
  }
};

constexpr float largest = std::numeric_limits<float>::max();
// A place on the screen: the images of every object lie inside it.
constexpr Range across{0, 319};
constexpr Range down{0, 199};
constexpr Range flag{0, 1};

// The ranges of a field's numbers, a row of columns for the lists (the
// bats' rows repeat it for each bat). They follow from the game's rules: the
// cannon moves 10 a phase; bats step at most 13 across and 6 down, bombs
// fall at most 7 and drift at most 5; the raider steps at most 18 and the
// diver falls at most 18; the wave timer and the palette stop at 32767;
// scores only grow (a high-score file may hold any single, even below 0).
const std::map<std::string_view, std::vector<Range>>& columnRanges() {
  static const std::map<std::string_view, std::vector<Range>> ranges{
      {"game", {{0, 2147483647.0f}}},
      {"phase", {{0, largest}}},
      {"poll", {{0, largest}}},
      {"rng", {{0, 16777215}}},
      {"score", {{0, largest}}},
      {"nextBonus", {{0, largest}}},
      {"guns", {{0, 32767}}},
      {"highScore", {{-largest, largest}}},
      {"cannonX", {across}},
      {"cannonDX", {{-10, 10}}},
      {"lastKey", {{0, 255}}},
      {"shot", {flag, across, down}},
      {"batCount", {{0, 8}}},
      {"batTurn", {{0, 8}}},
      {"tickCount", {{0, 4}}},
      {"waveTimer", {{0, 32767}}},
      {"paletteNo", {{0, 32767}}},
      {"wingPhase", {flag}},
      {"bats", {across, down, {-13, 13}, {-6, 6}}},
      {"bombs", {flag, across, down}},
      {"bombDY", {{0, 7}}},
      {"bombDrift", {{0, 5}}},
      {"raider", {flag, across, down, {0, 18}}},
      {"diver", {flag, across, down, {0, 18}}},
  };
  return ranges;
}

bool bookkeeping(std::string_view name) {
  return name == "game" || name == "phase" || name == "poll" || name == "rng" || name == "lastKey";
}

// A layout of fields, and the runs of an observation of all fields it is
// copied from.
struct Layout {
  std::vector<ObservationField> fields;
  std::vector<std::pair<std::size_t, std::size_t>> runs;  // offset in all fields, count
  std::size_t size = 0;
};

Layout layoutOf(StateFields which) {
  Places places;
  observeFields(Machine{}, GameState{}, places);
  if (places.fields.back().offset + places.fields.back().count != allFieldsSize) {
    throw std::logic_error("the observed fields do not make an observation");
  }
  Layout layout;
  for (ObservationField& field : places.fields) {
    const auto found = columnRanges().find(field.name);
    if (found == columnRanges().end() || field.count % found->second.size() != 0) {
      throw std::logic_error("no ranges for the observed field " + std::string(field.name));
    }
    if (which == StateFields::play && bookkeeping(field.name)) continue;
    for (std::size_t k = 0; k < field.count; ++k) field.ranges.push_back(found->second[k % found->second.size()]);
    if (!layout.runs.empty() && layout.runs.back().first + layout.runs.back().second == field.offset) {
      layout.runs.back().second += field.count;
    } else {
      layout.runs.emplace_back(field.offset, field.count);
    }
    field.offset = layout.size;
    layout.size += field.count;
    layout.fields.push_back(std::move(field));
  }
  return layout;
}

const Layout& layout(StateFields which) {
  static const std::array<Layout, 2> layouts{layoutOf(StateFields::play), layoutOf(StateFields::all)};
  return layouts[static_cast<std::size_t>(which)];
}

}  // namespace

const std::vector<ObservationField>& observationFields(StateFields fields) { return layout(fields).fields; }

std::size_t observationSize(StateFields fields) { return layout(fields).size; }

void observe(const Machine& machine, const GameState& state, StateFields fields, std::span<float> out) {
  const Layout& chosen = layout(fields);
  if (out.size() != chosen.size) throw std::invalid_argument("an observation of the wrong size");
  std::array<float, allFieldsSize> all;
  Numbers numbers(all.data());
  observeFields(machine, state, numbers);
  float* to = out.data();
  for (const auto& [from, count] : chosen.runs) to = std::copy_n(all.data() + from, count, to);
}

}  // namespace varlok
