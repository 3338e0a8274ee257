// The least a window can do at the game's pace: 60 times a second upload a
// changing 320x200 picture and present it, letterboxed, with the renderer
// the window host uses, sleeping in between. Prints its processor seconds
// per wall second, the yardstick for the window host's.
//
//   bare_present SECONDS WIDTH HEIGHT
#include <SDL.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "host/present/scaler.hpp"

namespace {

double processorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: bare_present SECONDS WIDTH HEIGHT\n");
    return 2;
  }
  const double seconds = std::stod(argv[1]);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bare_present: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window =
      SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::stoi(argv[2]), std::stoi(argv[3]),
                       SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, 320, 200);
  if (window == nullptr || renderer == nullptr || texture == nullptr) {
    std::fprintf(stderr, "bare_present: %s\n", SDL_GetError());
    return 1;
  }
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
  SDL_ShowWindow(window);
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer, &info);

  std::vector<std::uint32_t> picture(320 * 200);
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  const double startProcessor = processorSeconds();
  long frame = 0;
  for (;; ++frame) {
    const Clock::time_point due = start + std::chrono::microseconds(frame * 1'000'000 / 60);
    std::this_thread::sleep_until(due);
    if (std::chrono::duration<double>(Clock::now() - start).count() >= seconds) break;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    // A bar that moves, so every frame is a new picture.
    for (std::size_t i = 0; i < picture.size(); ++i) {
      picture[i] = (static_cast<long>(i % 320) + frame) % 64 < 8 ? 0xAA5500u : 0u;
    }
    SDL_UpdateTexture(texture, nullptr, picture.data(), 320 * 4);
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer, &width, &height);
    const varlok::Area area = varlok::shownArea(width, height);
    const SDL_Rect target{area.x, area.y, area.width, area.height};
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, SDL_ALPHA_OPAQUE);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, &target);
    SDL_RenderPresent(renderer);
  }
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("renderer %s\n", info.name);
  std::printf("processor_per_wall %.4f\n", (processorSeconds() - startProcessor) / wall);
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
