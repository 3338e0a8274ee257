/*
 * Keeps the high-score file and recorded key scripts in one folder, handing failures back as text.
 * Storing a high score first reads the file in place to compare the two scores. Both kinds of file
 * are written through the same helper. Choosing a recording's name is separate from writing it, so
 * a caller can write again to the same path.
 */
#include "libretro/save_folder.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "game/high_score.hpp"
#include "host/files/numbered_name.hpp"
#include "host/files/output_file.hpp"

namespace varlok {
namespace {

// The score record 1 holds; a file too short for it holds none.
float storedScore(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < 4) return 0.0f;
  return decodeLbf(std::span<const std::uint8_t, 4>(bytes.data(), 4));
}

template <typename Bytes>
std::optional<std::string> writeWhole(const std::filesystem::path& path, const char* what, const Bytes& bytes) {
  // Failure comes either as a thrown OutputError or as complete() returning false; both end as the
  // returned text.
  try {
    OutputFile file(path.string(), what);
    file.write(bytes);
    if (file.complete()) return std::nullopt;
    return file.failure();
  } catch (const OutputError& error) {
    return error.what();
  }
}

}  // namespace

std::filesystem::path SaveFolder::hiscorePath() const { return folder_ / hiscoreName; }

std::variant<std::vector<std::uint8_t>, std::string> SaveFolder::readHiscore() const {
  const std::filesystem::path path = hiscorePath();
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  // Only a missing file counts as empty; other status errors fall through to the open below.
  if (status.type() == std::filesystem::file_type::not_found) return std::vector<std::uint8_t>{};
  const auto cannotRead = [&path](int reason) {
    return "cannot read the high-score file " + path.string() + ": " + std::strerror(reason);
  };
  // Some systems let a directory be opened as a stream and fail only on reading, so it is refused
  // here.
  if (std::filesystem::is_directory(status)) return cannotRead(EISDIR);
  std::ifstream in(path, std::ios::binary);
  if (!in) return cannotRead(errno);
  std::vector<std::uint8_t> bytes;
  // Reading stops one byte past the limit, enough to tell a file of exactly the limit from a
  // larger one.
  char c = 0;
  while (bytes.size() <= largestHiscoreInScript && in.get(c)) bytes.push_back(static_cast<std::uint8_t>(c));
  if (bytes.size() > largestHiscoreInScript) {
    return "the high-score file " + path.string() + " is larger than " + std::to_string(largestHiscoreInScript) +
           " bytes, which no high-score file is";
  }
  // Reaching the end sets eof and fail but not bad, so this catches only real read errors.
  if (in.bad()) return cannotRead(errno);
  return bytes;
}

std::optional<std::string> SaveFolder::storeHiscore(const std::vector<std::uint8_t>& bytes) const {
  const auto stored = readHiscore();
  if (const auto* held = std::get_if<std::vector<std::uint8_t>>(&stored)) {
    // With 500 stored, 400 is dropped without an error; an equal score is written again. If the
    // read failed, there is nothing to compare and the write goes ahead.
    if (storedScore(*held) > storedScore(bytes)) return std::nullopt;
  }
  return writeWhole(hiscorePath(), "high-score file", bytes);
}

std::optional<std::filesystem::path> SaveFolder::newRecording() const { return nextNumberedName(folder_, ".keys"); }

std::optional<std::string> SaveFolder::writeRecording(const KeyScript& script, const std::filesystem::path& file) {
  std::ostringstream text;
  writeKeyScript(text, script);
  const std::string written = text.str();
  return writeWhole(file, "recording", std::string_view(written));
}

}  // namespace varlok
