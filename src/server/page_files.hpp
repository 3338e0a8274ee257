#pragma once
// The page's static files, read once from their folder when the server
// starts and served from memory: a request names a file only by matching one
// read, so no path of a request is ever opened. A rebuilt page is served
// after a restart.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace varlok {

struct PageFile {
  std::string content;
  std::string type;  // the Content-Type
};

class PageFiles {
 public:
  PageFiles() = default;
  // Every regular file under `folder`; throws std::runtime_error naming one
  // that cannot be read.
  explicit PageFiles(const std::filesystem::path& folder);

  // The file for a request's path ("/" is "/index.html"), or nullptr.
  const PageFile* find(std::string_view path) const;
  bool empty() const { return files_.empty(); }

 private:
  std::map<std::string, PageFile, std::less<>> files_;
};

}  // namespace varlok
