#include "pattern/rtpattern.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

#include "core/numeric.h"
#include "pattern/aperture_field.h"
#include "pattern/beam_figures.h"
#include "pattern/evaluation_state.h"
#include "pattern/grid_request.h"
#include "pattern/grid_transform.h"
#include "pattern/peak.h"
#include "rays/raytrace.h"

namespace pattern {

namespace {

constexpr double kTwoPi = 2 * core::kPi;

void store(std::vector<core::Stored>& column, int k, double value) {
  column[k] = static_cast<core::Stored>(value);
}

// Secondary-focus height: 1000 or more asks for the computed default.
void default_focus_height(params::ParameterTable& p) {
  if (p.par(4) >= 1000) {
    const double s = p.par(0) + p.par(1);
    p.par(4) = p.par(2) + p.par(3) * (s / (2 * p.par(2)) - 2 * p.par(2) / s);
  }
}

// An odd whole part moves one further from zero; the fraction stays.
void make_even(double& count) {
  if (std::fmod(std::trunc(count), 2.0) != 0) count += count >= 0 ? 1 : -1;
}

// The grid of parameters 31 to 34, or nullopt when it and its fine v-scan do
// not fit the pattern table.
std::optional<PatternGrid> pattern_grid(const params::ParameterTable& p) {
  const GridRequest request = grid_request(p);
  if (!(request.points() + request.nu + 1 <= PatternTable::kRows)) return std::nullopt;
  PatternGrid g;
  g.nu = request.nu;
  g.nv = request.nv;
  g.count = request.points();
  g.centre = g.count / 2;
  const double radius = p.par(0) / 2;
  g.u_step = kTwoPi * p.par(33) / radius / std::max(g.nu, 1);
  const double v_step = kTwoPi * p.par(34) / radius / std::max(g.nv, 1);
  for (int i = 0; i <= g.nu; ++i) g.u.push_back(g.u_step * (i - g.nu / 2));
  for (int j = 0; j <= g.nv; ++j) g.v.push_back(v_step * (j - g.nv / 2));
  return g;
}

// Parameter 43 truncated towards zero, sign kept (bounded so that it converts).
int reference_index(double p43) {
  const double m = std::trunc(p43);
  if (std::isnan(m)) return 0;
  return static_cast<int>(std::clamp(m, -1000.0, 1000.0));
}

// Arc sine of a direction cosine, degrees; rounding above 1 counts as 1.
double unit_arcsine_deg(double x) {
  return std::atan2(x, std::sqrt(std::max((1 + x) * (1 - x), 0.0))) * 180 / core::kPi;
}

// The central ray: feed pattern inclination, aperture point of the feed
// pattern maximum and the starting beam centre.
void trace_central_ray(EvaluationContext& m, EvaluationState& s, EvaluationResult& out,
                       format::NoteSink& notes) {
  auto& p = m.params;
  const rays::RayResult ray = rays::RAYTRACE(p, p.par(1) + p.par(0) / 2, 0.0);
  rays::warn_negative_distance(ray, notes);
  p.par(134) = ray.y_d;
  p.par(133) = ray.x_d - p.par(1) - p.par(0) / 2;
  out.phi_x = p.par(131) = unit_arcsine_deg(ray.u_x);
  out.phi_y = p.par(132) = unit_arcsine_deg(ray.u_y);
  s.u_c = kTwoPi * ray.e_x / p.par(40);
  s.v_c = kTwoPi * ray.e_y / p.par(40);
}

ApertureSampleSet actual_rays(const rays::ApertureSamples& a, int n, bool phased) {
  return {a.x, a.y, a.amp, a.phase, n, phased};
}

// Reference pattern over half the grid, mirrored through the centre.
void reference_pattern(EvaluationContext& m, const PatternGrid& g, const EvaluationState& s) {
  const int half = g.nu / 2 + 1;
  const FrequencyGrid grid{std::span(g.u).first(half), g.v, 0, 0, grid_request(m.params).reference};
  const rays::ApertureSamples& a = m.aperture;
  std::vector<double> power(half * (g.nv + 1));
  m.reference_sums.grid_power(grid, {a.grid_x, a.grid_y, a.ref_amp, {}, s.field.count, false},
                              m.sines, m.transforms, power);
  const bool scaled = s.field.refpow > 0;
  for (int i = 0; i < half; ++i) {
    for (int j = 0; j <= g.nv; ++j) {
      const double f2 = power[half * j + i];
      const double ref = scaled ? f2 * s.field.illpow / s.field.refpow : 0;
      store(m.pattern.ref, g.row(i, j), ref);
      store(m.pattern.ref, g.count - 1 - g.row(i, j), ref);
    }
  }
}

// The phaseless pattern: the whole grid, or with reference index 2 the centre only.
void phaseless_pattern(EvaluationContext& m, const PatternGrid& g, const EvaluationState& s) {
  const Transform tr = grid_request(m.params).reference;
  const ApertureSampleSet rays = actual_rays(m.aperture, s.field.count, false);
  if (s.reference == 2) {
    const double u0[] = {g.u[g.nu / 2]};
    const double v0[] = {g.v[g.nv / 2]};
    double power[1];
    grid_power({u0, v0, 0, 0, tr}, rays, m.sines, m.transforms, power);
    store(m.pattern.noph, g.centre, power[0]);
    return;
  }
  std::vector<double> power(g.count);
  grid_power({g.u, g.v, 0, 0, tr}, rays, m.sines, m.transforms, power);
  for (int k = 0; k < g.count; ++k) store(m.pattern.noph, k, power[k]);
}

// One pass: the actual pattern about the beam centre and its largest power
// (of equal maxima the last one).
void pattern_pass(EvaluationContext& m, const PatternGrid& g, EvaluationState& s) {
  PatternTable& t = m.pattern;
  for (int j = 0; j <= g.nv; ++j) {
    for (int i = 0; i <= g.nu; ++i) {
      store(t.u, g.row(i, j), g.u[i]);
      store(t.v, g.row(i, j), g.v[j]);
    }
  }
  std::vector<double> power(g.count);
  grid_power({g.u, g.v, s.u_c, s.v_c, grid_request(m.params).actual},
             actual_rays(m.aperture, s.field.count, true), m.sines, m.transforms, power);
  s.p_max = 0;
  s.k_max = 0;
  for (int k = 0; k < g.count; ++k) {
    store(t.pow, k, power[k]);
    if (s.p_max <= t.pow[k]) {
      s.p_max = t.pow[k];
      s.k_max = k;
    }
  }
}

// Abscissa of the vertex through three rows of the table, or `fallback` when
// the rows do not define one (equal abscissae or collinear powers).
double vertex_or(double fallback, const std::vector<core::Stored>& x, const PatternTable& t, int k1,
                 int k2, int k3) {
  const auto at = [](const std::vector<core::Stored>& c, int k) { return double{c[k]}; };
  const double xv =
      FINDMAX(at(x, k1), at(t.pow, k1), at(x, k2), at(t.pow, k2), at(x, k3), at(t.pow, k3));
  return std::isfinite(xv) ? xv : fallback;
}

// The fine v-scan along the u grid's spacing and extent, at the moved u
// centre; returns the refined v of the peak. A peak on the first or last scan
// row has no neighbour on that side and keeps the scan value.
double fine_v_scan(EvaluationContext& m, const PatternGrid& g, EvaluationState& s) {
  PatternTable& t = m.pattern;
  const int first = g.first_scan_row();
  std::vector<double> vs;
  for (int j = 0; j <= g.nu; ++j) {
    store(t.v, first + j, g.u_step * (j - g.nu / 2));
    vs.push_back(t.v[first + j]);
  }
  std::vector<double> power(vs.size());
  const double u0[] = {0};
  grid_power({u0, vs, s.u_c, s.v_c, Transform::Exact}, actual_rays(m.aperture, s.field.count, true),
             m.sines, m.transforms, power);
  double s_max = 0;
  s.scan_peak = first;
  for (int j = 0; j <= g.nu; ++j) {
    store(t.pow, first + j, power[j]);
    if (t.pow[first + j] > s_max) {
      s_max = t.pow[first + j];
      s.scan_peak = first + j;
    }
  }
  s.scanned = true;
  const int k = s.scan_peak;
  const double v_k = t.v[k];
  if (k == first || k == g.last_scan_row()) return v_k;
  return vertex_or(v_k, t.v, t, k - 1, k, k + 1);
}

// Moves the beam centre onto the peak of the first pass.
void locate_peak(EvaluationContext& m, const PatternGrid& g, EvaluationState& s) {
  auto& p = m.params;
  const PatternTable& t = m.pattern;
  const int k = s.k_max;
  const int c = g.centre;
  const int w = g.nu + 1;
  p.par(54) = k - c;
  const int r = std::abs(k - c) % w;
  double u_p = t.u[k];
  double v_p = t.v[k];
  if (r < g.nu / 4) {
    if (g.nu > 10 && k > 0 && k + 1 < g.count) {
      u_p = vertex_or(u_p, t.u, t, k - 1, k, k + 1);
    }
    p.par(52) = u_p - t.u[c];
    s.u_c += p.par(52);
    if (g.nv >= g.nu / 2) {
      const int lo = std::max(0, k - w);
      const int hi = std::min(g.count - 1, k + w);
      v_p = vertex_or(v_p, t.v, t, lo, hi, k);
    } else {
      v_p = fine_v_scan(m, g, s);
    }
  }
  p.par(53) = v_p - t.v[c];
  s.v_c += p.par(53);
}

}  // namespace

void settle(params::ParameterTable& p) {
  default_focus_height(p);
  make_even(p.par(31));
  make_even(p.par(32));
}

std::optional<core::Refusal> grid_refusal(const params::ParameterTable& p) {
  if (pattern_grid(p)) return std::nullopt;
  return core::Refusal{
      "  Parameters 31 and 32 ask for more than the 20301 rows of the pattern table", {}};
}

std::variant<Evaluation, core::Refusal> RTPATTERN(const params::ParameterTable& settings,
                                                  const rays::FeedTable& feeds, Workspace& ws,
                                                  Tables& tables) {
  Evaluation e{settings, {}, {}};
  settle(e.params);
  const std::optional<PatternGrid> grid = pattern_grid(e.params);
  if (!grid) return *grid_refusal(e.params);
  EvaluationContext m{e.params, tables.aperture, tables.pattern,   tables.residua,
                      ws.sines, ws.transforms,   ws.reference_sums};
  format::NoteSink notes;
  EvaluationState s;
  s.reference = reference_index(e.params.par(43));
  std::variant<rays::ApertureField, core::Refusal> field = aperture_field(m, feeds, notes);
  if (auto* refusal = std::get_if<core::Refusal>(&field)) {
    refusal->notes = notes.take();
    return *refusal;
  }
  s.field = std::get<rays::ApertureField>(field);
  s.field.count = std::clamp(s.field.count, 0, rays::kApertureCapacity);

  EvaluationResult& out = e.result;
  trace_central_ray(m, s, out, notes);
  if (s.reference >= 2) reference_pattern(m, *grid, s);
  // Without a centre shift the phaseless pattern is the same in both passes.
  phaseless_pattern(m, *grid, s);
  pattern_pass(m, *grid, s);
  locate_peak(m, *grid, s);
  pattern_pass(m, *grid, s);
  beam_figures(m, *grid, s, out, notes);
  out.k_max = s.k_max;
  out.p_max = s.p_max;
  out.ray_count = s.field.count;
  e.notes = notes.take();
  return e;
}

}  // namespace pattern
