#include <stdexcept>

#include "host/files/gzip.hpp"

namespace varlok {

// A build without zlib (the browser's) writes no .gz files; a run refuses a
// trace named *.gz before it starts.
bool writesGzip() { return false; }

struct Gzip::Stream {};

Gzip::Gzip(OutputFile& file) : file_(file) { throw std::logic_error("this build writes no .gz files"); }
Gzip::~Gzip() = default;
void Gzip::write(std::string_view) {}
void Gzip::finish() {}

}  // namespace varlok
