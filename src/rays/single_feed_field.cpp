#include "rays/single_feed_field.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>

#include "core/numeric.h"
#include "rays/field_steps.h"
#include "rays/raytrace.h"

namespace rays {
namespace {

// Distance of grid point (x, y) from the paraboloid axis.
double radius_of(const field::Setup& s, double x, double y) {
  return std::sqrt((x + s.x_c) * (x + s.x_c) + y * y);
}

// The design point (r, phi) of grid point (x, y).
struct DesignPoint {
  double r, phi;
};

DesignPoint design_point(const field::Setup& s, double x, double y) {
  const double r = radius_of(s, x, y);
  return {r, r == 0 ? 0 : std::atan2(y, x + s.x_c)};
}

RayResult trace_point(const field::Setup& s, const TraceSystem& system, double x, double y) {
  const DesignPoint d = design_point(s, x, y);
  return RAYTRACE(system, d.r, d.phi);
}

// Grid point (x, y) with its traced ray: blockage, phase, illumination,
// spillover, reference amplitude.
//
// A ray that does not reach the aperture plane (it misses the dish or runs
// parallel to the plane) is placed at its grid point and then treated like a
// ray that falls outside the dish rim: blockage test at that position, and if
// stored, amplitude 0 with its power counted as spilled; its phase is 0 and its
// path stays out of the path-length range.
void take_point(const field::Setup& s, const RayResult& ray, long k, double x, double y,
                ApertureSamples& samples, field::LoopSums& sums, format::NoteSink& notes) {
  field::note_negative_distance(ray, k, notes);
  const bool reaches = ray.reaches_aperture;
  const double x_a = reaches ? ray.x_a : x, y_a = reaches ? ray.y_a : y;
  if (field::blocked(s, x_a, y_a)) return;

  double phase = 0;
  if (reaches) {
    phase = field::phase_of(ray.path, s.lambda);
    if (ray.path < sums.L_min) sums.L_min = ray.path;
    if (ray.path > sums.L_max) sums.L_max = ray.path;
  }
  const field::Illumination lit = field::illumination(s, x, y, radius_of(s, x, y));
  double a = lit.amplitude;
  sums.field.illpow += a * a;
  if (!reaches || ray.rho_d > s.D / 2) {
    sums.spilled += a * a;
    a = 0;
  }
  sums.field.refpow += lit.reference * lit.reference;
  if (s.mode == 1) a = lit.reference;
  field::store(samples, sums.field.count, x_a, y_a, a, phase, x, y, lit.reference);
  ++sums.field.count;
}

// The grid loop, each point taken with the ray ray_of(k, x, y) of grid point k.
template <typename RayOf>
field::LoopSums take_grid(const field::Setup& s, RayOf ray_of, ApertureSamples& samples,
                          format::NoteSink& notes) {
  field::LoopSums sums;
  field::walk_grid(s, [&](std::size_t k, double x, double y) {
    take_point(s, ray_of(k, x, y), static_cast<long>(k), x, y, samples, sums, notes);
  });
  return sums;
}

field::LoopSums grid_loop(const field::Setup& s, const TraceSystem& system,
                          ApertureSamples& samples, format::NoteSink& notes) {
  const auto trace = [&](std::size_t, double x, double y) { return trace_point(s, system, x, y); };
  return take_grid(s, trace, samples, notes);
}

// Traces every grid point's ray into work.rays (on the workspace's threads
// when the grid is large); the subreflector hits are found again only when
// what they depend on has changed.
void trace_rays(const field::Setup& s, const TraceSystem& system, SingleFeedWorkspace& work) {
  const HitInputs inputs = hit_inputs(s, system);
  const bool known = work.hits_from == inputs;
  work.hits_from.reset();  // while the hits are being overwritten
  const auto trace = [&](std::size_t k, double x, double y) {
    SubreflectorHit& hit = work.hits[k];
    if (!known) {
      const DesignPoint d = design_point(s, x, y);
      hit = subreflector_hit(system, d.r, d.phi);
    }
    work.rays[k] = RAYTRACE(system, hit);
  };
  field::trace_grid(s, work.threads, 1, trace, work.rays, work.hits);
  work.hits_from = inputs;
}

// The grid loop with the rays traced first, then taken in the same order as
// grid_loop takes them.
field::LoopSums traced_grid_loop(const field::Setup& s, const TraceSystem& system,
                                 ApertureSamples& samples, format::NoteSink& notes,
                                 SingleFeedWorkspace& work) {
  trace_rays(s, system, work);
  const auto traced = [&](std::size_t k, double, double) -> const RayResult& {
    return work.rays[k];
  };
  return take_grid(s, traced, samples, notes);
}

}  // namespace

// The tracer's inputs are compared as a whole, by their bits: TraceSystem
// holds doubles only, so it has no padding.
static_assert(std::is_trivially_copyable_v<TraceSystem> &&
              sizeof(TraceSystem) % sizeof(std::uint64_t) == 0 &&
              alignof(TraceSystem) == alignof(std::uint64_t));

HitInputs hit_inputs(const field::Setup& s, const TraceSystem& system) {
  TraceSystem hits_system = system;
  hits_system.dx_f = 0;
  hits_system.dy_f = 0;
  hits_system.dz_f = 0;
  HitInputs in;
  in.system = std::bit_cast<decltype(in.system)>(hits_system);
  in.grid = {std::bit_cast<std::uint64_t>(s.D), std::bit_cast<std::uint64_t>(s.h),
             std::bit_cast<std::uint64_t>(s.x_c)};
  in.N = s.N;
  return in;
}

std::variant<ApertureField, core::Refusal> AMPLITUDE(params::ParameterTable& p,
                                                     ApertureSamples& samples,
                                                     format::NoteSink& notes,
                                                     SingleFeedWorkspace* work) {
  return field::run(p, notes, [&](const field::Start& st) {
    return work ? traced_grid_loop(st.s, st.system, samples, notes, *work)
                : grid_loop(st.s, st.system, samples, notes);
  });
}

}  // namespace rays
