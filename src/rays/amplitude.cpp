#include "rays/amplitude.h"

#include <cmath>
#include <string>

#include "core/numeric.h"
#include "rays/field_steps.h"
#include "rays/raytrace.h"

namespace rays {
namespace {

constexpr double kDegrees = 180.0 / core::kPi;

// Sums that the grid loop builds up.
struct LoopSums {
  ApertureField field;
  double spilled = 0;  // power of the spilled rays
  double L_min = 1000000, L_max = -1000000;
};

// One grid point (x, y): trace, blockage, phase, illumination, spillover,
// reference amplitude.
//
// A ray that does not reach the aperture plane (it misses the dish or runs
// parallel to the plane) is placed at its grid point and then treated like a
// ray that falls outside the dish rim: blockage test at that position, and if
// stored, amplitude 0 with its power counted as spilled; its phase is 0 and its
// path stays out of the path-length range.
void sample_point(const field::Setup& s, const TraceSystem& system, double x, double y,
                  ApertureSamples& samples, LoopSums& sums, format::RecordSink& console) {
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
LoopSums grid_loop(const field::Setup& s, const TraceSystem& system, ApertureSamples& samples,
                   format::RecordSink& console) {
  LoopSums sums;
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
  if (auto line = field::refusal_before_tracing(q)) {
    console.record(*line);
    return std::nullopt;
  }
  const field::Setup s = field::setup(q);
  const TraceSystem system = trace_system(q);

  // The central ray: inclination of the beam and the centre of the shadow.
  const RayResult central = RAYTRACE(system, s.x_c, 0);
  field::warn_negative_distance(central, console);
  if (!central.reaches_aperture) {
    console.record("  The central ray misses the dish: check parameters 10 to 24");
    return std::nullopt;
  }

  const LoopSums sums = grid_loop(s, system, samples, console);
  if (sums.field.count == 0) {
    console.record("  Every ray is blocked by the subreflector: raise parameter 30");
    return std::nullopt;
  }
  if (!(sums.field.illpow > 0)) {
    console.record("  No ray is illuminated: check parameters 23, 24 and 41");
    return std::nullopt;
  }

  q.par(124) = s.beam_width;
  q.par(92) = s.theta_c * kDegrees;
  q.par(134) = central.y_d;
  q.par(52) = central.e_x;
  q.par(53) = central.e_y;
  q.par(54) = central.e_z;
  // No path enters the range when every stored ray missed the aperture plane.
  q.par(150) = sums.L_max >= sums.L_min ? sums.L_max - sums.L_min : 0;
  q.par(141) = field::spillover_loss(s, sums.spilled, sums.field.illpow, central.rho_d);
  if (!field::outputs_finite(q)) {
    console.record("  Aperture field cannot be computed: no finite result for these values");
    return std::nullopt;
  }
  p = q;
  return sums.field;
}

}  // namespace rays
