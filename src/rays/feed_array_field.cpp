#include "rays/feed_array_field.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "core/numeric.h"
#include "rays/field_steps.h"
#include "rays/raytrace.h"
#include "rays/traced_grid.h"

namespace rays {
namespace {

// One feed, ready for the grid loop: the tracer's inputs with the feed's own
// offsets added to the common ones, its amplitude and its phase.
struct Feed {
  TraceSystem system;
  double amp = 0;
  double phase = 0;
};

// What the grid loop reads.
struct Array {
  const field::Setup& s;
  const TraceSystem& common;  // the common feed offsets (parameters 20 to 22)
  std::span<const Feed> feeds;
  double amp_sum = 0;  // sum of the feed amplitudes
};

// Sums every feed's ray at grid point (x, y) into `point`; stops at the first
// ray that falls into the blockage disc, which drops the point.
//
// A ray that does not reach the aperture plane is treated as the single-feed
// field treats it: placed at its grid point for the blockage test and the
// crossing sums, path phase 0 and its path out of the path-length range,
// counted as spilled past the rim (which spills the point when it is the last
// feed's ray).
void sum_feeds(const Array& a, const SubreflectorHit& hit, double x, double y, double amplitude,
               ArrayPoint& point) {
  for (const Feed& f : a.feeds) {
    const RayResult ray = RAYTRACE(f.system, hit);
    if (ray.negative_distance) point.negative_t.push_back(ray.t);
    const bool reaches = ray.reaches_aperture;
    const double x_a = reaches ? ray.x_a : x, y_a = reaches ? ray.y_a : y;
    if (field::blocked(a.s, x_a, y_a)) {
      point.dropped = true;
      return;
    }
    double psi = f.phase;
    if (reaches) {
      psi = field::phase_of(ray.path, a.s.lambda) + f.phase;
      point.L_min = std::min(point.L_min, ray.path);
      point.L_max = std::max(point.L_max, ray.path);
    }
    const double a_q = amplitude * f.amp;
    point.re += a_q * std::cos(psi);
    point.im += a_q * std::sin(psi);
    point.x += x_a * f.amp;
    point.y += y_a * f.amp;
    point.spills = !reaches || ray.rho_d > a.s.D / 2;
  }
}

SubreflectorHit hit_of(const Array& a, double x, double y, double r) {
  const double phi = r == 0 ? 0 : std::atan2(y, x + a.s.x_c);
  return subreflector_hit(a.common, r, phi);
}

// The rays of every feed at grid point (x, y), with the illumination there.
ArrayPoint trace_point(const Array& a, double x, double y) {
  const field::Setup& s = a.s;
  const double r = std::sqrt((x + s.x_c) * (x + s.x_c) + y * y);
  const field::Illumination lit = field::illumination(s, x, y, r);
  ArrayPoint point;
  point.reference = lit.reference;
  sum_feeds(a, hit_of(a, x, y, r), x, y, lit.amplitude, point);
  return point;
}

// Grid point (x, y) with the rays of its feeds: path range, the summed
// amplitude and phase, spillover, reference amplitude.
void take_point(const Array& a, const ArrayPoint& point, long k, double x, double y,
                ApertureSamples& samples, field::LoopSums& sums, format::NoteSink& notes) {
  for (const double t : point.negative_t) {
    RayResult warning;
    warning.negative_distance = true;
    warning.t = t;
    field::note_negative_distance(warning, k, notes);
  }
  sums.L_min = std::min(sums.L_min, point.L_min);
  sums.L_max = std::max(sums.L_max, point.L_max);
  if (point.dropped) return;

  const double K = static_cast<double>(a.feeds.size());
  double amp = std::sqrt(point.re * point.re + point.im * point.im) / K;
  // A field that cancels exactly has no phase: it is stored as 0.
  const double phase = point.re == 0 && point.im == 0 ? 0 : std::atan2(point.im, point.re);
  sums.field.illpow += amp * amp;
  if (point.spills) {
    sums.spilled += amp * amp;
    amp = 0;
  }
  const double b = a.feeds.size() > 1 ? 1 : point.reference;
  sums.field.refpow += b * b;
  if (a.s.mode == 1) amp = b;
  field::store(samples, sums.field.count, point.x / a.amp_sum, point.y / a.amp_sum, amp, phase, x,
               y, b);
  ++sums.field.count;
}

// The grid loop, each point taken with point_of(k, x, y) for grid point k.
template <typename PointOf>
field::LoopSums take_grid(const Array& a, PointOf point_of, ApertureSamples& samples,
                          format::NoteSink& notes) {
  field::LoopSums sums;
  field::walk_grid(a.s, [&](std::size_t k, double x, double y) {
    take_point(a, point_of(k, x, y), static_cast<long>(k), x, y, samples, sums, notes);
  });
  return sums;
}

// Traces the feeds' rays of every grid point on the workspace's threads, the
// rows handed out one at a time, then takes the points in grid order.
field::LoopSums traced_grid_loop(const Array& a, ApertureSamples& samples, format::NoteSink& notes,
                                 FeedArrayWorkspace& work) {
  const auto trace = [&](std::size_t k, double x, double y) {
    work.points[k] = trace_point(a, x, y);
  };
  field::trace_grid(a.s, work.threads, static_cast<long>(a.feeds.size()), trace, work.points);
  const auto traced = [&](std::size_t k, double, double) -> const ArrayPoint& {
    return work.points[k];
  };
  return take_grid(a, traced, samples, notes);
}

field::LoopSums grid_loop(const Array& a, ApertureSamples& samples, format::NoteSink& notes,
                          FeedArrayWorkspace* work) {
  const long rays = field::grid_point_count(a.s.D, a.s.N) * static_cast<long>(a.feeds.size());
  if (work && field::tracing_shares(work->threads.pool, rays) > 1)
    return traced_grid_loop(a, samples, notes, *work);
  const auto trace = [&](std::size_t, double x, double y) { return trace_point(a, x, y); };
  return take_grid(a, trace, samples, notes);
}

// The first k feeds of the table.
std::vector<Feed> array_feeds(const FeedTable& t, const TraceSystem& common, int k) {
  std::vector<Feed> feeds(static_cast<std::size_t>(k));
  for (std::size_t q = 0; q < feeds.size(); ++q) {
    feeds[q].system = common;
    feeds[q].system.dx_f = common.dx_f + t.x[q];
    feeds[q].system.dy_f = common.dy_f + t.y[q];
    feeds[q].system.dz_f = common.dz_f + t.z[q];
    feeds[q].amp = t.amp[q];
    feeds[q].phase = t.phase[q];
  }
  return feeds;
}

double amplitude_sum(const FeedTable& t, int k) {
  double sum = 0;
  for (int q = 0; q < k; ++q) sum += t.amp[static_cast<std::size_t>(q)];
  return sum;
}

// The refusal of a feed table that cannot make a field.
std::optional<core::Refusal> table_refusal(const FeedTable& t, int k) {
  if (k <= 0 || k > FeedTable::kCapacity) {
    return core::Refusal{
        "  The feed array has no feeds: set rows and columns in the decimals of parameter 30"};
  }
  if (amplitude_sum(t, k) == 0) {
    return core::Refusal{
        "  The feed amplitudes sum to zero: change an amplitude of the feed array"};
  }
  return std::nullopt;
}

// The field once the table and the array size are settled.
std::variant<ApertureField, core::Refusal> array_field(params::ParameterTable& p,
                                                       ApertureSamples& samples,
                                                       const FeedTable& feeds, int k,
                                                       format::NoteSink& notes,
                                                       FeedArrayWorkspace* work) {
  return field::run(p, notes, [&](const field::Start& st) {
    const std::vector<Feed> array = array_feeds(feeds, st.system, k);
    return grid_loop({st.s, st.system, array, amplitude_sum(feeds, k)}, samples, notes, work);
  });
}

}  // namespace

std::variant<ApertureField, core::Refusal> AMPLITUDES(params::ParameterTable& p,
                                                      ApertureSamples& samples,
                                                      const FeedTable& feeds,
                                                      format::NoteSink& notes,
                                                      FeedArrayWorkspace* work) {
  const ArraySize size = array_size(p.par(30));
  const int k = size.nx * size.ny;
  if (auto refusal = table_refusal(feeds, k)) return *std::move(refusal);
  return array_field(p, samples, feeds, k, notes, work);
}

}  // namespace rays
