/*
 * Computes the aperture-field steps that single-feed and feed-array fields share: the checks that
 * come before tracing, a Setup read once from the parameter table, and the illumination, blockage
 * test, phase and sample storage of each grid point, then the spillover loss and the output
 * parameters. The run template calls start on a working copy q, lets the caller's grid loop fill a
 * LoopSums with these helpers, then calls finish, which copies q back into p only when every
 * output is finite. setup reads values that GEOMETRY derives, so refusal_before_tracing must come
 * first.
 */
#include "rays/field_steps.h"

#include <array>
#include <cmath>

#include "core/numeric.h"
#include "geometry/geometry.h"
#include "rays/aperture.h"
#include "rays/traced_grid.h"

namespace rays::field {
namespace {

constexpr double kDegrees = 180.0 / core::kPi;

// For |u| <= 1 this equals asin(u); at u = 1 the second argument is 0 and atan2 gives pi/2.
double arc_sine(double u) { return std::atan2(u, std::sqrt((1 + u) * (1 - u))); }

// The sign of the taper is dropped, so -10 dB and 10 dB both give k = 1 - 10^-0.5 ≈ 0.684.
double taper_constant(double taper) { return 1 - std::pow(10.0, -std::abs(taper) / 20); }

// Closed-form half-power beam width in radians' sine, with its constants in
// single precision.
double beam_sine(double k, double lambda, double D) {
  // The float literals are widened to double, so the single-precision rounding stays in the
  // result. With k = 0.684 the factor is 0.5 × (1.02 + 0.684 × 0.185) ≈ 0.573 lambda/D.
  const double c1 = static_cast<double>(1.02f), c2 = static_cast<double>(0.103f),
               c3 = static_cast<double>(0.12f);
  return 0.5 * (c1 + k * (c2 + c3 * k)) * lambda / D;
}

}  // namespace

std::optional<core::Refusal> wavelength_refusal(const params::ParameterTable& p) {
  const double lambda = p.par(40);
  const double u = beam_sine(taper_constant(p.par(41)), lambda, p.par(0));
  // A NaN lambda or u fails both comparisons and is refused. Passing this check keeps the arc sine
  // in setup defined.
  if (lambda > 0 && std::abs(u) < 1) return std::nullopt;
  return core::Refusal{"  Wavelength cannot be used: parameter 40 must be positive and below D"};
}

std::optional<core::Refusal> ray_count_refusal(const params::ParameterTable& p) {
  const double N = std::trunc(p.par(30));
  // Written as a negated test so that a NaN parameter 30 is refused along with negative counts.
  if (!(N >= 0)) {
    return core::Refusal{"  No rays to trace: set parameter 30 to a value from 0 to 177"};
  }
  // Beyond twice the largest grid that always fits, the count is far too large
  // to be worth counting.
  const bool too_many = N > 2 * kLargestRaysPerRadius ||
                        grid_point_count(p.par(0), static_cast<int>(N)) > kApertureCapacity;
  if (!too_many) return std::nullopt;
  return core::Refusal{"  Too many rays for the aperture arrays: set parameter 30 to at most 177"};
}

std::optional<core::Refusal> refusal_before_tracing(params::ParameterTable& p) {
  if (auto refusal = geometry::GEOMETRY(p)) return refusal;
  if (auto refusal = wavelength_refusal(p)) return refusal;
  return ray_count_refusal(p);
}

bool outputs_finite(const params::ParameterTable& p) {
  constexpr std::array<params::ParamNo, 8> kOutputs = {92, 124, 52, 53, 54, 134, 141, 150};
  for (params::ParamNo number : kOutputs) {
    if (!std::isfinite(p.par(number))) return false;
  }
  return true;
}

void note_negative_distance(const RayResult& ray, std::optional<long> grid_point,
                            format::NoteSink& notes) {
  // The position is remembered before the warning, so only the notes it adds are placed at
  // grid_point.
  const std::size_t first = notes.size();
  rays::warn_negative_distance(ray, notes);
  notes.place_since(first, grid_point, {});
}

void store(ApertureSamples& samples, int k, double x_a, double y_a, double amp, double phase,
           double x, double y, double ref) {
  const auto i = static_cast<std::size_t>(k);
  samples.x[i] = static_cast<core::Stored>(x_a);
  samples.y[i] = static_cast<core::Stored>(y_a);
  samples.amp[i] = static_cast<core::Stored>(amp);
  samples.phase[i] = static_cast<core::Stored>(phase);
  samples.grid_x[i] = static_cast<core::Stored>(x);
  samples.grid_y[i] = static_cast<core::Stored>(y);
  samples.ref_amp[i] = static_cast<core::Stored>(ref);
}

Setup setup(const params::ParameterTable& p) {
  Setup s;
  s.mode = std::trunc(std::abs(p.par(43)));
  s.taper = p.par(41);
  s.k = taper_constant(s.taper);
  // ln(10)/20 turns decibels into nepers. A negative taper makes g negative, so the Gaussian
  // decays.
  s.g = 0.115129255 * s.taper;
  s.D = p.par(0);
  s.lambda = p.par(40);
  s.beam_width = 2 * arc_sine(beam_sine(s.k, s.lambda, s.D)) * kDegrees;
  s.x_min = p.par(1);
  s.x_c = s.x_min + s.D / 2;
  s.xs_max = p.par(3);
  s.F = p.par(103);
  s.theta_c = 2 * std::atan(s.x_c / (2 * s.F));
  s.N = static_cast<int>(std::trunc(p.par(30)));
  // The diameter holds 2N + 1 cells. With D = 10 and N = 2, h = 2.
  s.h = s.D / (2 * s.N + 1);
  const double tilt_x = p.par(23) * core::kPi / 180, tilt_y = p.par(24) * core::kPi / 180;
  // The x-tilt of the feed is added to the focal angle of the centre before it is mapped back to
  // an aperture abscissa.
  s.x_F = 2 * s.F * std::tan((s.theta_c + tilt_x) / 2) - s.x_c;
  s.y_F = 2 * s.F * std::tan(tilt_y / 2);
  // This is the centre's value of the space factor that illumination computes, so the space factor
  // is 1 at r = x_c.
  s.c0 = 1 / (1 + (s.x_c / (2 * s.F)) * (s.x_c / (2 * s.F)));
  const double xs_min = p.par(84);
  s.x_b = (xs_min + s.xs_max) / 2;
  s.R_b = (s.xs_max - xs_min) / 2;
  return s;
}

Illumination illumination(const Setup& s, double x, double y, double r) {
  const double d2 = (x - s.x_F) * (x - s.x_F) + (y - s.y_F) * (y - s.y_F);
  const double rho2 = x * x + y * y;
  const double space = s.c0 / (1 + (r / (2 * s.F)) * (r / (2 * s.F)));
  const double scale = (2 / s.D) * (2 / s.D);
  double taper = 0, reference = 0;
  if (s.taper >= 0) {  // parabolic taper on a pedestal; a taper of -0 counts here
    taper = 1 - s.k * scale * d2;
    // The negated test also clamps a NaN taper to 0.
    if (!(taper > 0)) taper = 0;
    reference = 1 - 4 * s.k * rho2 / (s.D * s.D);
  } else {  // Gaussian taper
    taper = std::exp(s.g * scale * d2);
    reference = std::exp(s.g * scale * rho2);
  }
  return {space * taper, reference / (1 + rho2 / ((2 * s.F) * (2 * s.F)))};
}

bool blocked(const Setup& s, double x_a, double y_a) {
  // x_a is relative to the aperture centre; adding x_c and subtracting x_b measures it from the
  // disc centre.
  return std::sqrt((x_a + s.x_c - s.x_b) * (x_a + s.x_c - s.x_b) + y_a * y_a) < s.R_b;
}

double phase_of(double L, double lambda) {
  // trunc keeps the sign of L, so the phase lies in (-2pi, 2pi). For example, L = 2.5 and lambda =
  // 1 give 0.5, so the phase is pi.
  return 2 * core::kPi * (L - lambda * std::trunc(L / lambda)) / lambda;
}

double spillover_loss(const Setup& s, double spilled, double illpow, double rho_d0) {
  const double loss = 100 * spilled / illpow;
  // Returns the plain loss unless x_min reaches the axis (within 0.001), and also when a
  // comparison with NaN fails.
  if (!(s.x_min <= static_cast<double>(0.001f) - s.D / 2)) return loss;
  // The aperture contains the paraboloid axis: add the part of the central hole
  // that a shadow displaced by rho_d0 uncovers, counted in grid cells.
  double q = rho_d0 / (2 * s.xs_max);
  if (!(q < 1)) q = 1;
  // At q = 1, w = pi/2, so cells = pi (xs_max/h)^2, the whole hole area in cell units.
  const double w = q * std::sqrt(1 - q * q) + arc_sine(q);
  const double cells = 2 * w * (s.xs_max / s.h) * (s.xs_max / s.h);
  const double rho_c = s.xs_max + rho_d0 / 2;
  const double space = s.c0 / (1 + (rho_c / (2 * s.F)) * (rho_c / (2 * s.F)));
  const double edge = (2 * rho_c / s.D) * (2 * rho_c / s.D);
  const double taper = s.taper >= 0 ? 1 - s.k * edge : std::exp(s.g * edge);
  return 100 * (spilled + (taper * space) * (taper * space) * cells) / illpow;
}

std::variant<Start, core::Refusal> start(params::ParameterTable& q, format::NoteSink& notes) {
  if (auto refusal = refusal_before_tracing(q)) return *std::move(refusal);
  Start st{setup(q), trace_system(q), {}};
  // The central ray: inclination of the beam and the centre of the shadow.
  st.central = RAYTRACE(st.system, st.s.x_c, 0);
  // The note is written before the miss check, so it stays in notes even when the field is
  // refused.
  note_negative_distance(st.central, std::nullopt, notes);
  if (!st.central.reaches_aperture) {
    return core::Refusal{"  The central ray misses the dish: check parameters 10 to 24"};
  }
  return st;
}

std::variant<ApertureField, core::Refusal> finish(params::ParameterTable& p,
                                                  params::ParameterTable& q, const Start& st,
                                                  const LoopSums& sums) {
  if (sums.field.count == 0) {
    return core::Refusal{"  Every ray is blocked by the subreflector: raise parameter 30"};
  }
  if (!(sums.field.illpow > 0)) {
    return core::Refusal{"  No ray is illuminated: check parameters 23, 24 and 41"};
  }
  q.par(124) = st.s.beam_width;
  q.par(92) = st.s.theta_c * kDegrees;
  q.par(134) = st.central.y_d;
  q.par(52) = st.central.e_x;
  q.par(53) = st.central.e_y;
  q.par(54) = st.central.e_z;
  // No path enters the range when every stored ray missed the aperture plane.
  q.par(150) = sums.L_max >= sums.L_min ? sums.L_max - sums.L_min : 0;
  q.par(141) = spillover_loss(st.s, sums.spilled, sums.field.illpow, st.central.rho_d);
  if (!outputs_finite(q)) {
    return core::Refusal{"  Aperture field cannot be computed: no finite result for these values"};
  }
  // This is the only place p changes; every refusal above leaves it as it was.
  p = q;
  return sums.field;
}

}  // namespace rays::field
