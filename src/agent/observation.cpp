#include "agent/observation.hpp"

#include <cstdint>
#include <initializer_list>
#include <stdexcept>

#include "game/observed_fields.hpp"

namespace varlok {
namespace {

// Writes each field's numbers in turn.
class Numbers {
 public:
  explicit Numbers(double* out) : out_(out) {}

  void integer(std::string_view, std::int64_t value) { put(static_cast<double>(value)); }
  void single(std::string_view, float value) { put(value); }
  void key(std::string_view, std::string_view text) { put(text.empty() ? 0 : static_cast<unsigned char>(text.back())); }
  void list(std::string_view, std::initializer_list<std::int64_t> values) {
    for (const std::int64_t v : values) put(static_cast<double>(v));
  }
  void bats(std::string_view, int count, std::initializer_list<const BatArray*> columns) {
    for (int k = 1; k <= mostBats; ++k) {
      for (const BatArray* column : columns) put(k <= count ? (*column)[static_cast<std::size_t>(k)] : 0);
    }
  }

 private:
  void put(double value) { *out_++ = value; }

  double* out_;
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
    fields.push_back({name, offset, count});
  }
};

}  // namespace

const std::vector<ObservationField>& observationFields() {
  static const std::vector<ObservationField> fields = [] {
    Places places;
    observeFields(Machine{}, GameState{}, places);
    if (places.fields.back().offset + places.fields.back().count != observationSize) {
      throw std::logic_error("the observed fields do not make an observation");
    }
    return places.fields;
  }();
  return fields;
}

void observe(const Machine& machine, const GameState& state, std::span<double, observationSize> out) {
  Numbers numbers(out.data());
  observeFields(machine, state, numbers);
}

}  // namespace varlok
