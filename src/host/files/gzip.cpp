#include "host/files/gzip.hpp"

#include <zlib.h>

#include <array>
#include <stdexcept>

namespace varlok {

struct Gzip::Stream {
  z_stream z{};
  std::array<std::uint8_t, 64 * 1024> out{};
};

bool writesGzip() { return true; }

Gzip::Gzip(OutputFile& file) : stream_(std::make_unique<Stream>()), file_(file) {
  // 15 + 16: the largest window, with gzip's header and trailer (no name and
  // no time in the header, so the same trace gives the same bytes). The
  // fastest level: a trace's lines repeat so much that it still packs them
  // about seven to one, at a fraction of the time the default level takes.
  if (deflateInit2(&stream_->z, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::bad_alloc();
  }
}

Gzip::~Gzip() { deflateEnd(&stream_->z); }

namespace {

void deflateInto(z_stream& z, std::array<std::uint8_t, 64 * 1024>& out, OutputFile& file, int flush) {
  do {
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, flush);
    file.write(std::span<const std::uint8_t>(out.data(), out.size() - z.avail_out));
  } while (z.avail_out == 0);
}

}  // namespace

void Gzip::write(std::string_view text) {
  if (file_.failure()) return;
  z_stream& z = stream_->z;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  deflateInto(z, stream_->out, file_, Z_NO_FLUSH);
}

void Gzip::finish() {
  if (file_.failure()) return;
  deflateInto(stream_->z, stream_->out, file_, Z_FINISH);
}

}  // namespace varlok
