#include "rays/amplitude.h"

#include <cmath>
#include <string>

#include "core/numeric.h"
#include "rays/field_steps.h"
#include "rays/raytrace.h"

namespace rays {
namespace {

// One grid point (x, y): trace, blockage, phase, illumination, spillover,
// reference amplitude.
//
// A ray that does not reach the aperture plane (it misses the dish or runs
// parallel to the plane) is placed at its grid point and then treated like a
// ray that falls outside the dish rim: blockage test at that position, and if
// stored, amplitude 0 with its power counted as spilled; its phase is 0 and its
// path stays out of the path-length range.
void sample_point(const field::Setup& s, const TraceSystem& system, double x, double y,
                  ApertureSamples& samples, field::LoopSums& sums, format::RecordSink& console) {
  const double r = std::sqrt((x + s.x_c) * (x + s.x_c) + y * y);
  const double phi = r == 0 ? 0 : std::atan2(y, x + s.x_c);
  const RayResult ray = RAYTRACE(system, r, phi);
  field::warn_negative_distance(ray, console);
  const bool reaches = ray.reaches_aperture;
  const double x_a = reaches ? ray.x_a : x, y_a = reaches ? ray.y_a : y;
  if (field::blocked(s, x_a, y_a)) return;

  double phase = 0;
  if (reaches) {
    phase = field::phase_of(ray.path, s.lambda);
    if (ray.path < sums.L_min) sums.L_min = ray.path;
    if (ray.path > sums.L_max) sums.L_max = ray.path;
  }
  const field::Illumination lit = field::illumination(s, x, y, r);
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

// The grid loop: by increasing x, within one x by increasing y.
field::LoopSums grid_loop(const field::Setup& s, const TraceSystem& system,
                          ApertureSamples& samples, format::RecordSink& console) {
  field::LoopSums sums;
  for (int i = -s.N; i <= s.N; ++i) {
    const double x = i * s.h;
    const int M = field::row_half_count(s.D, s.h, x);
    for (int j = -M; j <= M; ++j) sample_point(s, system, x, j * s.h, samples, sums, console);
  }
  return sums;
}

}  // namespace

std::optional<ApertureField> AMPLITUDE(params::ParameterTable& p, ApertureSamples& samples,
                                       format::RecordSink& console) {
  params::ParameterTable q = p;  // copied back only when the evaluation succeeds
  const std::optional<field::Start> st = field::start(q, console);
  if (!st) return std::nullopt;
  const field::LoopSums sums = grid_loop(st->s, st->system, samples, console);
  return field::finish(p, q, *st, sums, console);
}

}  // namespace rays
