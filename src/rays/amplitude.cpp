#include "rays/amplitude.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string>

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

// Everything the subreflector hits of a grid depend on: the grid and the
// subreflector with its offsets, tilts and rotation centre.
std::array<double, 19> hit_inputs(const field::Setup& s, const TraceSystem& t) {
  return {s.x_c,     s.h,    s.D,   static_cast<double>(s.N),
          t.f,       t.a,    t.c,   t.b2,
          t.alpha_x, t.s_x,  t.c_x, t.alpha_y,
          t.s_y,     t.c_y,  t.x_p, t.z_p,
          t.dx_s,    t.dy_s, t.dz_s};
}

// Bitwise equality, so that -0 differs from 0 and a NaN equals itself.
bool same_bits(const std::array<double, 19>& a, const std::array<double, 19>& b) {
  return std::memcmp(a.data(), b.data(), sizeof a) == 0;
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

// The grid loop: by increasing x, within one x by increasing y, each point
// taken with the ray ray_of(k, x, y) of grid point k (counted from 0).
template <typename RayOf>
field::LoopSums take_grid(const field::Setup& s, RayOf ray_of, ApertureSamples& samples,
                          format::NoteSink& notes) {
  field::LoopSums sums;
  std::size_t k = 0;
  for (int i = -s.N; i <= s.N; ++i) {
    const double x = i * s.h;
    const int M = field::row_half_count(s.D, s.h, x);
    for (int j = -M; j <= M; ++j, ++k) {
      const double y = j * s.h;
      take_point(s, ray_of(k, x, y), static_cast<long>(k), x, y, samples, sums, notes);
    }
  }
  return sums;
}

field::LoopSums grid_loop(const field::Setup& s, const TraceSystem& system,
                          ApertureSamples& samples, format::NoteSink& notes) {
  const auto trace = [&](std::size_t, double x, double y) { return trace_point(s, system, x, y); };
  return take_grid(s, trace, samples, notes);
}

// Traces every grid point's ray into work.rays, the rows handed out one at a
// time to `shares` of the pool's threads; the subreflector hits are found
// again only when what they depend on has changed.
void trace_grid(const field::Setup& s, const TraceSystem& system, TraceWorkspace& work,
                int shares) {
  const std::array<double, 19> inputs = hit_inputs(s, system);
  const bool known = work.hits_kept && same_bits(inputs, work.hits_from);
  field::for_each_point(s, work, shares, [&](std::size_t k, double x, double y) {
    SubreflectorHit& hit = work.hits[k];
    if (!known) {
      const DesignPoint d = design_point(s, x, y);
      hit = subreflector_hit(system, d.r, d.phi);
    }
    work.rays[k] = RAYTRACE(system, hit);
  });
  work.hits_from = inputs;
  work.hits_kept = true;
}

// The grid loop with the rays traced first (on the workspace's threads when
// the grid is large), then taken in the same order as grid_loop takes them.
field::LoopSums traced_grid_loop(const field::Setup& s, const TraceSystem& system,
                                 ApertureSamples& samples, format::NoteSink& notes,
                                 TraceWorkspace& work) {
  const long count = field::count_rows(s, work);
  const auto points = static_cast<std::size_t>(count);
  if (work.rays.size() < points) work.rays.resize(points);
  if (work.hits.size() < points) work.hits.resize(points);
  trace_grid(s, system, work, count < kParallelRays ? 1 : work.pool.threads());
  const auto traced = [&](std::size_t k, double, double) -> const RayResult& {
    return work.rays[k];
  };
  return take_grid(s, traced, samples, notes);
}

}  // namespace

std::variant<ApertureField, core::Refusal> AMPLITUDE(params::ParameterTable& p,
                                                     ApertureSamples& samples,
                                                     format::NoteSink& notes,
                                                     TraceWorkspace* work) {
  params::ParameterTable q = p;  // copied back only when the evaluation succeeds
  const std::variant<field::Start, core::Refusal> started = field::start(q, notes);
  if (const auto* refusal = std::get_if<core::Refusal>(&started)) return *refusal;
  const field::Start& st = std::get<field::Start>(started);
  const field::LoopSums sums = work ? traced_grid_loop(st.s, st.system, samples, notes, *work)
                                    : grid_loop(st.s, st.system, samples, notes);
  return field::finish(p, q, st, sums);
}

}  // namespace rays
