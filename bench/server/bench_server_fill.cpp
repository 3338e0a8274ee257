// Fills a running varlok-server with games through its API: the same true
// claim POSTed COUNT times from CONNECTIONS connections, each waiting its turn
// when the server's replays are all busy (503). Prints the games stored a
// second; the load test of server_figures.sh runs it.
//   bench_server_fill PORT COUNT CLAIM.json CONNECTIONS
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: bench_server_fill PORT COUNT CLAIM.json CONNECTIONS\n");
    return 2;
  }
  const int port = std::stoi(argv[1]);
  const long count = std::stol(argv[2]);
  std::ifstream in(argv[3]);
  const std::string claim{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::atomic<long> taken = 0;
  std::atomic<long> busy = 0;
  std::atomic<bool> failed = false;
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> connections;
  for (int i = 0; i < std::stoi(argv[4]); ++i) {
    connections.emplace_back([&] {
      httplib::Client client("127.0.0.1", port);
      client.set_keep_alive(true);
      client.set_tcp_nodelay(true);
      client.set_read_timeout(30);
      while (!failed && taken++ < count) {
        for (;;) {
          const auto res = client.Post("/api/games", claim, "application/json");
          if (res && res->status == 201) break;
          if (res && res->status == 503) {
            ++busy;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
          }
          std::fprintf(stderr, "bench_server_fill: %s\n", res ? res->body.c_str() : "no answer");
          failed = true;
          break;
        }
      }
    });
  }
  for (std::thread& connection : connections) connection.join();
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  if (failed) return 1;
  std::printf("%ld games stored in %.1f s: %.0f a second (%ld answers of 503 on the way)\n", count, seconds.count(),
              static_cast<double>(count) / seconds.count(), busy.load());
  return 0;
}
