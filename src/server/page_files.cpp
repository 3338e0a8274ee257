/*
 * The constructor walks the folder and its subfolders and fills a map from request paths to
 * contents and types; find looks requests up in it. Nothing changes the map while requests are
 * served, so several threads may call find without a lock.
 */
#include "server/page_files.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace varlok {
namespace {

std::string typeOf(const std::filesystem::path& file) {
  static const std::map<std::string, std::string, std::less<>> types = {
      {".html", "text/html; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".wasm", "application/wasm"},
      {".json", "application/json"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
      {".ico", "image/vnd.microsoft.icon"},
      {".txt", "text/plain; charset=utf-8"},
      {".keys", "text/plain; charset=utf-8"},
      {".data", "application/octet-stream"},
  };
  // The match is exact, so ".HTML" falls back to application/octet-stream.
  const auto found = types.find(file.extension().string());
  return found == types.end() ? "application/octet-stream" : found->second;
}

}  // namespace

PageFiles::PageFiles(const std::filesystem::path& folder) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A file that could not be opened has failbit set without eofbit. Without this test it would
    // be served as an empty one.
    if (!in && !in.eof())
      throw std::runtime_error("cannot read " + entry.path().string() + ": " + std::strerror(errno));
    std::string name = "/";
    // With the folder "page", the file page/js/app.js becomes "/js/app.js".
    name += entry.path().lexically_relative(folder).generic_string();
    files_[name] = {std::move(content), typeOf(entry.path())};
  }
}

const PageFile* PageFiles::find(std::string_view path) const {
  // Only "/" stands for an index.html: "/docs/" finds nothing.
  const auto found = files_.find(path == "/" ? std::string_view("/index.html") : path);
  return found == files_.end() ? nullptr : &found->second;
}

}  // namespace varlok
