// Speed of the ray tracer and of one single-feed aperture field.
#include <benchmark/benchmark.h>

#include <cmath>

#include "format/format.h"
#include "geometry/geometry.h"
#include "rays/raytrace.h"
#include "rays/single_feed_field.h"

namespace {

// The default offset design, slightly perturbed so that no branch is trivial.
params::ParameterTable default_design(double N) {
  params::ParameterTable p;
  p.par(0) = 80;
  p.par(1) = 10;
  p.par(2) = 63;
  p.par(3) = 10;
  p.par(10) = 0.01;
  p.par(13) = 0.05;
  p.par(20) = 0.02;
  p.par(30) = N;
  p.par(40) = 0.06;
  p.par(41) = 12;
  // (10·10 + 50·50) / (8·63) − 63 = 2600 / 504 − 63, about −57.84.
  p.par(42) = (10.0 * 10 + 50.0 * 50) / (8 * 63) - 63;
  p.par(43) = 2;
  p.par(44) = 1;
  // A design GEOMETRY refuses comes back with parameter 0 set to 0 instead of stopping the run.
  if (geometry::GEOMETRY(p)) p.par(0) = 0;
  return p;
}

void BM_RAYTRACE(benchmark::State& state) {
  const rays::TraceSystem system = rays::trace_system(default_design(20));
  // Each iteration moves to a new ray: r steps from 10 to 89 by 0.37 and phi from −1 to 1 by
  // 0.013, each wrapping on its own.
  double r = 10, phi = -1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(rays::RAYTRACE(system, r, phi));
    r = r < 89 ? r + 0.37 : 10;
    phi = phi < 1 ? phi + 0.013 : -1;
  }
}
BENCHMARK(BM_RAYTRACE);

void BM_AMPLITUDE(benchmark::State& state) {
  params::ParameterTable p = default_design(static_cast<double>(state.range(0)));
  rays::ApertureSamples samples;
  for (auto _ : state) {
    // A fresh sink each call, so notes never pile up across iterations.
    format::NoteSink notes;
    benchmark::DoNotOptimize(rays::AMPLITUDE(p, samples, notes));
  }
}
// Each argument becomes parameter 30, the rays per radius.
BENCHMARK(BM_AMPLITUDE)->Arg(20)->Arg(68)->Arg(177)->Unit(benchmark::kMillisecond);

}  // namespace
