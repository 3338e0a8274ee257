// How fast the server checks a claim: games of the replay corpus verified
// from their key script, start-up, title and the games before included, the
// way a POST to /api/games does it.
#include <benchmark/benchmark.h>

#include <fstream>

#include "server/verify.hpp"

namespace varlok {
namespace {

KeyScript corpusScript(const std::string& name) {
  std::ifstream in(VARLOK_SOURCE_DIR "/tests/replay/" + name + ".keys");
  return readKeyScript(in, name);
}

void verify(benchmark::State& bench, std::int64_t score, bool holds = true) {
  const KeyScript script = corpusScript("random-777");
  Verdict verdict;
  for (auto _ : bench) {
    verdict = verifyClaim(script, {}, score);
    benchmark::DoNotOptimize(verdict);
  }
  if (verdict.shown != holds) bench.SkipWithError(verdict.reason.c_str());
  bench.counters["verifications/s"] =
      benchmark::Counter(static_cast<double>(bench.iterations()), benchmark::Counter::kIsRate);
  bench.counters["game seconds"] = verdict.seconds;
  bench.counters["polls"] = static_cast<double>(verdict.polls);
}

// random-777's first game: 44 seconds of play, 1117 polls, 6880 points.
void VerifyFirstGame(benchmark::State& bench) { verify(bench, 6880); }
BENCHMARK(VerifyFirstGame)->Unit(benchmark::kMillisecond);

// Its third game, 68 seconds long: the run replayed to it holds three games
// and 2936 polls.
void VerifyThirdGame(benchmark::State& bench) { verify(bench, 19430); }
BENCHMARK(VerifyThirdGame)->Unit(benchmark::kMillisecond);

// A false claim on the same keys: all five games replayed, up to the exit.
void RefuseAFalseClaim(benchmark::State& bench) { verify(bench, 6881, false); }
BENCHMARK(RefuseAFalseClaim)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varlok

BENCHMARK_MAIN();
