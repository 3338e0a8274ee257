/*
 * Matches a path's ending exactly, case included, so "run.mp4" gives mp4 but "run.MP4" nothing.
 */
#include "host/files/video/video_writer.hpp"

namespace varlok {

std::optional<VideoKind> videoKindOf(std::string_view path) {
  if (path.ends_with(".mkv")) return VideoKind::mkv;
  if (path.ends_with(".mp4")) return VideoKind::mp4;
  if (path.ends_with(".webm")) return VideoKind::webm;
  return std::nullopt;
}

}  // namespace varlok
