// Beam maps through the session: a 512 x 512 map of the defaults at 68 rays
// per dish radius, beside the same map with every point summed on its own by
// the point-by-point transform (on a 128 x 128 map: the point-by-point sum of
// the full map takes most of a minute). Items are map points, so the
// points-per-second figures of the two compare directly.
#include <benchmark/benchmark.h>

#include "kavrel.h"

namespace {

kavrel::Session evaluated_session(int threads, bool point_by_point) {
  kavrel::Session s;
  s.set_parameter(30, 68);
  s.set_threads(threads);
  s.use_point_by_point(point_by_point);
  s.evaluate();
  return s;
}

void BM_BeamMap(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  kavrel::Session s = evaluated_session(static_cast<int>(state.range(1)), false);
  for (auto _ : state) {
    kavrel::BeamMap map = s.beam_map(size, 2.5);
    benchmark::DoNotOptimize(map.power.data());
  }
  state.SetItemsProcessed(state.iterations() * size * size);
}
BENCHMARK(BM_BeamMap)
    ->ArgNames({"size", "threads"})
    ->Args({512, 1})
    ->Args({512, 2})
    ->Args({1024, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_BeamMapPointByPoint(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  kavrel::Session s = evaluated_session(static_cast<int>(state.range(1)), true);
  for (auto _ : state) {
    kavrel::BeamMap map = s.beam_map(size, 2.5);
    benchmark::DoNotOptimize(map.power.data());
  }
  state.SetItemsProcessed(state.iterations() * size * size);
}
BENCHMARK(BM_BeamMapPointByPoint)
    ->ArgNames({"size", "threads"})
    ->Args({128, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
