// The core as a front end drives it, through its entry points alone: a game
// played with the pad shows and plays what the headless program shows and
// plays for the same keys, records a key script that replays there to the
// same screen and high-score file, and keeps the high score in the save
// folder; saved states play on exactly, and damaged or foreign ones are
// refused.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "libretro/front_end.hpp"
#include "support/temp_dir.hpp"

namespace varlok {
namespace {

using test::FrontEnd;

constexpr std::uint16_t button(unsigned id) { return static_cast<std::uint16_t>(1u << id); }

// A player that answers the colour question, starts the game, then fires
// every few frames and turns now and then, so the cannon is lost in the end.
// What it holds depends on the frame alone, so a timeline played again
// after a load is played the same way.
std::uint16_t player(int frame) {
  if (frame >= 30 && frame < 32) return button(RETRO_DEVICE_ID_JOYPAD_X);
  if (frame >= 40 && frame < 42) return button(RETRO_DEVICE_ID_JOYPAD_B);
  if (frame < 60) return 0;
  std::uint16_t held = 0;
  if (frame % 7 == 0) held |= button(RETRO_DEVICE_ID_JOYPAD_B);
  if (frame % 53 == 0) held |= button(frame % 106 == 0 ? RETRO_DEVICE_ID_JOYPAD_LEFT : RETRO_DEVICE_ID_JOYPAD_RIGHT);
  return held;
}

// Another way to play, for a timeline that a load then undoes.
std::uint16_t otherPlayer(int frame) {
  return frame % 11 == 0 ? button(RETRO_DEVICE_ID_JOYPAD_LEFT) | button(RETRO_DEVICE_ID_JOYPAD_B) : 0;
}

// A .png file's pixels as 0xRRGGBB.
std::vector<std::uint32_t> pixelsOf(const std::string& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, file.c_str()) == 0) throw std::runtime_error("cannot read " + file);
  image.format = PNG_FORMAT_BGRA;
  std::vector<std::uint32_t> pixels(PNG_IMAGE_SIZE(image) / 4);
  if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
    throw std::runtime_error("cannot read " + file);
  }
  for (std::uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
  return pixels;
}

std::vector<std::uint32_t> withoutAlpha(const FrontEnd::Picture& picture) {
  std::vector<std::uint32_t> pixels(picture.begin(), picture.end());
  for (std::uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
  return pixels;
}

// The samples of a 16-bit mono WAV file.
std::vector<std::int16_t> samplesOf(const std::string& file) {
  const std::vector<std::uint8_t> bytes = test::readBytes(file);
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::uint32_t length = bytes[at + 4] | bytes[at + 5] << 8 | bytes[at + 6] << 16 | bytes[at + 7] << 24;
    if (std::equal(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at) + 4,
                   "data")) {
      std::vector<std::int16_t> samples(length / 2);
      for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<std::int16_t>(bytes[at + 8 + 2 * i] | bytes[at + 9 + 2 * i] << 8);
      }
      return samples;
    }
    at += 8 + length + (length & 1);
  }
  throw std::runtime_error(file + " has no data");
}

std::string runNative(const std::string& options) {
  const std::string command = std::string(VARLOK_BINARY) + " --headless " + options;
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return command;
}

// The poll of a key script's last key.
std::int64_t lastPoll(const std::string& script) {
  std::istringstream lines(script);
  std::string line;
  std::int64_t poll = 0;
  while (std::getline(lines, line)) {
    if (!line.empty() && line[0] >= '0' && line[0] <= '9') poll = std::stoll(line);
  }
  return poll;
}

// The high-score file's bytes for a score of 10, which the first game beats.
const std::vector<std::uint8_t> lowHiscore = [] {
  std::vector<std::uint8_t> bytes(128, 0);
  const std::uint8_t record[20] = {0,   0,   0x20, 0x84, ' ', ' ', ' ', ' ', ' ', ' ',
                                   ' ', ' ', ' ',  ' ',  ' ', ' ', ' ', ' ', ' ', ' '};
  std::copy(std::begin(record), std::end(record), bytes.begin());
  return bytes;
}();

TEST(FrontEnd, TheCoreSaysWhatItIs) {
  const test::TempDir dir;
  FrontEnd front(dir.path());
  ASSERT_TRUE(front.loaded());
  EXPECT_EQ(front.apiVersion(), RETRO_API_VERSION);
  EXPECT_TRUE(front.supportsNoGame());
  EXPECT_EQ(std::string(front.systemInfo().library_name), "Varlok");
  const retro_system_av_info av = front.avInfo();
  EXPECT_EQ(av.geometry.base_width, 320u);
  EXPECT_EQ(av.geometry.base_height, 200u);
  EXPECT_FLOAT_EQ(av.geometry.aspect_ratio, 4.0f / 3.0f);
  EXPECT_EQ(av.timing.fps, 60.0);
  EXPECT_EQ(av.timing.sample_rate, 44'100.0);
  EXPECT_EQ(front.options().count("varlok_record"), 1u);
  EXPECT_EQ(front.buttonsDescribed(), 7u);
}

// A whole game: the colour question, play with the pad, a state saved and a
// timeline played from it that a load undoes, game over, and X typed on the
// keyboard at its key wait, which ends the program. The headless program
// given the key script the core recorded shows the same screens, plays the
// same samples and leaves the same high-score file.
TEST(FrontEnd, AScriptedGameIsTheHeadlessRunOfItsKeys) {
  const test::TempDir dir;
  std::filesystem::create_directory(dir.path() / "saves");
  test::writeBytes(dir.path() / "saves" / "HISCORE", lowHiscore);
  const std::filesystem::path hiscore = dir.path() / "saves" / "HISCORE";
  FrontEnd front(dir.path() / "saves", true);
  ASSERT_TRUE(front.loaded());

  int frame = 0;
  // Frames of the surviving timeline, and the samples they played.
  const auto play = [&](std::uint16_t held) {
    front.run(held);
    ++frame;
  };
  while (frame < 900) play(player(frame));

  // A timeline the player takes back.
  const std::vector<std::uint8_t> state = front.save();
  const std::size_t samples = front.sound().size();
  const int savedFrame = frame;
  for (int i = 0; i < 600; ++i) front.run(otherPlayer(i));
  ASSERT_TRUE(front.load(state));
  front.cutSound(samples);
  frame = savedFrame;

  const auto before = test::readBytes(hiscore);
  while (test::readBytes(hiscore) == before) {
    ASSERT_LT(frame, 60 * 60 * 20) << "no game over in twenty minutes";
    play(player(frame));
  }
  for (int i = 0; i < 300; ++i) play(0);
  const FrontEnd::Picture gameOver = front.picture();
  front.press(RETROK_x, 'x');
  // The farewell, left up five seconds; then the core asks to be closed.
  const int farewell = frame;
  while (!front.askedToShutDown()) {
    ASSERT_LT(frame, 60 * 60 * 21) << "the farewell never ends";
    play(0);
  }
  EXPECT_GE(frame - farewell, 5 * 60);
  EXPECT_TRUE(front.soundIsMono());
  EXPECT_EQ(front.pictures(), frame + 600);

  const std::filesystem::path recording = dir.path() / "saves" / "varlok-0001.keys";
  ASSERT_TRUE(std::filesystem::exists(recording));
  const std::string script = test::textOf(recording);
  test::writeBytes(dir.file("native.hiscore"), lowHiscore);
  runNative("--keys " + recording.string() + " --hiscore " + dir.file("native.hiscore") + " --wav " +
            dir.file("native.wav") + " --dump-screen " + dir.file("end.png"));
  EXPECT_EQ(test::readBytes(dir.file("native.hiscore")), test::readBytes(hiscore));
  EXPECT_EQ(withoutAlpha(front.picture()), pixelsOf(dir.file("end.png")));

  // The program's sound ends where the run did; the core's goes on in
  // silence while the farewell stays up.
  const std::vector<std::int16_t> native = samplesOf(dir.file("native.wav"));
  const std::vector<std::int16_t>& sound = front.sound();
  ASSERT_GT(sound.size(), native.size());
  EXPECT_TRUE(std::equal(native.begin(), native.end(), sound.begin()));
  EXPECT_TRUE(std::all_of(sound.begin() + static_cast<std::ptrdiff_t>(native.size()), sound.end(),
                          [](std::int16_t sample) { return sample == 0; }));

  // Just before the X: game over's key wait, on the playfield.
  test::writeBytes(dir.file("cut.hiscore"), lowHiscore);
  runNative("--keys " + recording.string() + " --hiscore " + dir.file("cut.hiscore") + " --max-polls " +
            std::to_string(lastPoll(script) - 1) + " --dump-screen " + dir.file("over.png"));
  EXPECT_EQ(withoutAlpha(gameOver), pixelsOf(dir.file("over.png")));
}

// The front end players use: Debian's RetroArch, under Xvfb, starts the core
// with no content, runs it 200 frames and saves the last picture as the core
// made it, 320x200; it is the colour question as the headless program shows
// it at its first keyboard poll.
TEST(RetroArch, ShowsTheColourQuestion) {
  if (std::system("command -v retroarch > /dev/null && command -v xvfb-run > /dev/null") != 0) {
    GTEST_SKIP() << "RetroArch or Xvfb is not installed (scripts/install-deps.sh installs them)";
  }
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "RetroArch cannot load a core built with AddressSanitizer";
#endif
  const test::TempDir dir;
  for (const char* folder : {"saves", "states", "system"}) std::filesystem::create_directory(dir.path() / folder);
  std::ofstream(dir.file("retroarch.cfg")) << "audio_driver = \"null\"\n"
                                           << "video_driver = \"gl\"\n"
                                           << "video_gpu_screenshot = \"false\"\n"
                                           << "video_font_enable = \"false\"\n"
                                           << "config_save_on_exit = \"false\"\n"
                                           << "savefile_directory = \"" << dir.file("saves") << "\"\n"
                                           << "savestate_directory = \"" << dir.file("states") << "\"\n"
                                           << "system_directory = \"" << dir.file("system") << "\"\n";
  const std::string command =
      "cd " + dir.path().string() + " && HOME=" + dir.path().string() +
      " timeout 60 xvfb-run -a -s '-screen 0 640x480x24' retroarch --config=" + dir.file("retroarch.cfg") + " -L " +
      VARLOK_LIBRETRO_CORE + " --max-frames=200 --max-frames-ss --max-frames-ss-path=" + dir.file("shot.png") + " > " +
      dir.file("retroarch.log") + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command << "\n" << test::textOf(dir.file("retroarch.log"));
  ASSERT_TRUE(std::filesystem::exists(dir.file("shot.png"))) << test::textOf(dir.file("retroarch.log"));
  runNative("--max-polls 0 --hiscore " + dir.file("saves/HISCORE") + " --dump-screen " + dir.file("question.png"));
  EXPECT_EQ(pixelsOf(dir.file("shot.png")), pixelsOf(dir.file("question.png")));
}

// A picture's hash, to compare many frames cheaply.
std::uint64_t hashOf(const FrontEnd::Picture& picture) {
  std::uint64_t hash = 0xCBF2'9CE4'8422'2325u;
  for (const std::uint32_t pixel : picture) hash = (hash ^ pixel) * 0x0000'0100'0000'01B3u;
  return hash;
}

// At frames all through a game — the title, play, cannon losses, game over
// and its key wait — a state saved and loaded again plays on exactly as the
// run did from there, picture for picture and sample for sample, the state
// saved again the same bytes; and every state has the size announced.
TEST(FrontEnd, AStateLoadedPlaysOnExactly) {
  const test::TempDir dir;
  FrontEnd front(dir.path());
  const std::size_t size = front.stateSize();
  constexpr int ahead = 45;
  int saves = 0;
  std::uint64_t largest = 0;  // the bytes a state held, before its padding
  for (int frame = 0; frame < 60 * 60 * 4; ++frame) {
    if (frame % 41 == 0) {
      const std::vector<std::uint8_t> state = front.save();
      ASSERT_EQ(state.size(), size);
      // The header ends with the lengths of the core's part and the
      // snapshot's.
      std::uint64_t lengths[2];
      std::memcpy(lengths, state.data() + 20, sizeof lengths);
      largest = std::max(largest, 36 + lengths[0] + lengths[1]);
      const std::size_t samples = front.sound().size();
      std::vector<std::uint64_t> pictures;
      for (int i = 0; i < ahead; ++i) {
        front.run(player(frame + i));
        pictures.push_back(hashOf(front.picture()));
      }
      const std::vector<std::int16_t> sound(front.sound().begin() + static_cast<std::ptrdiff_t>(samples),
                                            front.sound().end());
      ASSERT_TRUE(front.load(state)) << "frame " << frame;
      ASSERT_EQ(front.save(), state) << "frame " << frame;
      front.cutSound(samples);
      for (int i = 0; i < ahead; ++i) {
        front.run(player(frame + i));
        ASSERT_EQ(hashOf(front.picture()), pictures[static_cast<std::size_t>(i)]) << "frame " << frame + i;
      }
      ASSERT_TRUE(std::equal(sound.begin(), sound.end(), front.sound().begin() + static_cast<std::ptrdiff_t>(samples)))
          << "frame " << frame;
      ++saves;
      frame += ahead - 1;
      continue;
    }
    front.run(player(frame));
  }
  EXPECT_GT(saves, 150);
  // The room left for what grows in a run stays mostly unused.
  EXPECT_LT(largest + 24 * 1024, size);
}

// Bytes that are no state of this core, or a state damaged, cut short or of
// another version, are refused; the game goes on as if nothing had been
// offered.
TEST(FrontEnd, DamagedAndForeignStatesAreRefused) {
  const test::TempDir dir;
  FrontEnd front(dir.path());
  for (int frame = 0; frame < 700; ++frame) front.run(player(frame));
  const std::vector<std::uint8_t> good = front.save();

  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Case> cases;
  const auto damaged = [&good](std::size_t at) {
    std::vector<std::uint8_t> bytes = good;
    bytes[at] ^= 0x40;
    return bytes;
  };
  cases.push_back({"the mark", damaged(0)});
  cases.push_back({"another version", damaged(8)});
  cases.push_back({"the core's part", damaged(44)});
  cases.push_back({"the snapshot's header", damaged(100)});
  cases.push_back({"the screen", damaged(20'000)});
  cases.push_back({"cut short", {good.begin(), good.begin() + 30'000}});
  cases.push_back({"only the header", {good.begin(), good.begin() + 36}});
  cases.push_back({"nothing", {}});
  cases.push_back({"zeros", std::vector<std::uint8_t>(good.size(), 0)});
  std::vector<std::uint8_t> noise(good.size());
  std::uint32_t seed = 12345;
  for (std::uint8_t& byte : noise) byte = static_cast<std::uint8_t>((seed = seed * 1'103'515'245u + 12'345u) >> 24);
  cases.push_back({"noise", noise});
  for (const Case& c : cases) {
    EXPECT_FALSE(front.load(c.bytes)) << c.what;
    EXPECT_EQ(front.save(), good) << c.what;
  }
}

// The high score goes into the save folder when the game writes it, never
// when a state is loaded; a higher score already there stays.
TEST(FrontEnd, TheHighScoreIsKeptInTheSaveFolder) {
  const test::TempDir dir;
  const std::filesystem::path hiscore = dir.path() / "HISCORE";
  FrontEnd front(dir.path());
  int frame = 0;
  std::vector<std::uint8_t> beforeGameOver;
  int savedAt = 0;
  while (!std::filesystem::exists(hiscore)) {
    ASSERT_LT(frame, 60 * 60 * 20) << "no game over in twenty minutes";
    if (frame % 600 == 0) {
      beforeGameOver = front.save();
      savedAt = frame;
    }
    front.run(player(frame++));
  }
  const std::vector<std::uint8_t> written = test::readBytes(hiscore);
  const std::vector<std::uint8_t> afterGameOver = front.save();

  // Loads on either side of the write write nothing.
  std::filesystem::remove(hiscore);
  ASSERT_TRUE(front.load(afterGameOver));
  for (int i = 0; i < 120; ++i) front.run();
  ASSERT_TRUE(front.load(beforeGameOver));
  front.run();
  EXPECT_FALSE(std::filesystem::exists(hiscore));

  // Played again, the game writes it again, unless a higher score is there.
  ASSERT_TRUE(front.load(beforeGameOver));
  for (int again = savedAt; again < frame; ++again) front.run(player(again));
  EXPECT_EQ(test::readBytes(hiscore), written);
  std::vector<std::uint8_t> higher = written;
  higher[3] = 0xA0;
  test::writeBytes(hiscore, higher);
  ASSERT_TRUE(front.load(beforeGameOver));
  for (int again = savedAt; again < frame + 300; ++again) front.run(player(again));
  EXPECT_EQ(test::readBytes(hiscore), higher);
}

}  // namespace
}  // namespace varlok
