// Speed of the feed-array aperture field: one ray per feed and grid point,
// traced on the calling thread alone or on a pool of the given threads.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "format/format.h"
#include "geometry/geometry.h"
#include "rays/feed_array.h"
#include "rays/feed_array_field.h"
#include "rays/worker_pool.h"

namespace {

// The default offset design with an array of n x n feeds, the example table
// made beforehand so that every call passes the edit dialogue with ENTER.
void BM_AMPLITUDES(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int N = static_cast<int>(state.range(1));
  rays::WorkerPool pool(static_cast<int>(state.range(2)));
  rays::FeedArrayWorkspace work(pool);
  params::ParameterTable p;
  p.par(0) = 80;
  p.par(1) = 10;
  p.par(2) = 63;
  p.par(3) = 10;
  p.par(30) = N + n * 0.0101;
  p.par(40) = 0.06;
  p.par(41) = 12;
  p.par(42) = (10.0 * 10 + 50.0 * 50) / (8 * 63) - 63;
  p.par(43) = 2;
  p.par(44) = 1;
  if (geometry::GEOMETRY(p)) state.SkipWithError("design cannot be realised");
  rays::ApertureSamples samples;
  rays::FeedTable feeds;
  rays::example_array(feeds, n, n, 0.06);
  for (auto _ : state) {
    format::NoteSink notes;
    benchmark::DoNotOptimize(rays::AMPLITUDES(p, samples, feeds, notes, &work));
  }
  state.SetItemsProcessed(state.iterations() * n * n * 15000);
}
BENCHMARK(BM_AMPLITUDES)
    ->Args({3, 68, 1})
    ->Args({3, 68, 2})
    ->Args({31, 68, 2})
    ->ArgNames({"side", "rays", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
