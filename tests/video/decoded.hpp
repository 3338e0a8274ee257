#pragma once
// What a video file holds, as Debian's ffprobe and ffmpeg read it: its
// streams, its last picture as RGB bytes, its sound as 16-bit mono samples at
// 44,100 Hz. Any WAV or PNG file is read the same way, to compare with.
#include <cstdint>
#include <cstdio>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace varlok::test {

inline std::string readCommand(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot run " + command);
  std::string out;
  char chunk[65536];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, got);
  if (pclose(pipe) != 0) throw std::runtime_error(command + " failed");
  return out;
}

// Each stream's fields by name: codec_name, width, height,
// sample_aspect_ratio, sample_rate, nb_read_frames (counted by decoding).
inline std::vector<std::map<std::string, std::string>> streamsOf(const std::string& file) {
  const std::string text = readCommand(
      "ffprobe -v error -count_frames -show_entries "
      "stream=codec_name,width,height,sample_aspect_ratio,sample_rate,nb_read_frames,color_space,color_range "
      "-of compact=p=0 '" +
      file + "'");
  std::vector<std::map<std::string, std::string>> streams;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    auto& fields = streams.emplace_back();
    std::istringstream parts(line);
    for (std::string part; std::getline(parts, part, '|');) {
      const auto equals = part.find('=');
      if (equals != std::string::npos) fields[part.substr(0, equals)] = part.substr(equals + 1);
    }
  }
  return streams;
}

// The last picture (of a video, or a PNG file's only one), `width` x
// `height` RGB bytes as the file's own colour tags say to make them.
inline std::vector<std::uint8_t> lastPicture(const std::string& file, int width, int height) {
  const std::string from = file.ends_with(".png") ? "" : "-sseof -1 ";
  const std::string all =
      readCommand("ffmpeg -v error " + from + "-i '" + file + "' -map 0:v -f rawvideo -pix_fmt rgb24 -");
  const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
  if (all.size() < size || all.size() % size != 0) throw std::runtime_error(file + ": no whole picture at the end");
  return {all.end() - static_cast<std::ptrdiff_t>(size), all.end()};
}

inline std::vector<std::int16_t> soundOf(const std::string& file) {
  const std::string bytes = readCommand("ffmpeg -v error -i '" + file + "' -map 0:a -f s16le -ac 1 -ar 44100 -");
  std::vector<std::int16_t> samples(bytes.size() / 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                           static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8);
  }
  return samples;
}

}  // namespace varlok::test
