#pragma once
// gzip compression on the way into an output file: a trace named *.gz. A
// trace grows by about 440 bytes a poll; compressed, by a few.
#include <memory>
#include <string_view>

#include "host/files/output_file.hpp"

namespace varlok {

class Gzip {
 public:
  explicit Gzip(OutputFile& file);
  ~Gzip();
  Gzip(const Gzip&) = delete;
  Gzip& operator=(const Gzip&) = delete;

  void write(std::string_view text);
  // Ends the stream; the file is still to be completed.
  void finish();

 private:
  struct Stream;
  std::unique_ptr<Stream> stream_;
  OutputFile& file_;
};

// Whether this build writes .gz files: it needs zlib.
bool writesGzip();

}  // namespace varlok
