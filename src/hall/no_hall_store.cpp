#include "hall/hall_store.hpp"

namespace varlok {

// A build without SQLite keeps no hall of fame: nothing makes one.
bool keepsHall() { return false; }

class HallStore::Database {};

HallStore::HallStore(std::filesystem::path file, const std::function<void(const std::string&)>&)
    : file_(std::move(file)) {
  throw HallError("this build keeps no hall of fame");
}
HallStore::~HallStore() = default;
std::int64_t HallStore::keep(const KeptGame&) { return 0; }
std::int64_t HallStore::rankOf(std::int64_t) { return 0; }
std::vector<KeptGame> HallStore::best(int) { return {}; }
std::optional<KeptGame> HallStore::game(std::int64_t) { return std::nullopt; }
std::optional<std::int64_t> HallStore::latest() { return std::nullopt; }

}  // namespace varlok
