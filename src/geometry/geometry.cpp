#include "geometry/geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "core/numeric.h"

namespace geometry {
namespace {

using params::ParameterTable;

constexpr double kDegrees = 180.0 / core::kPi;

// Parameters written by every call (50 and 51 are written for pivots 0 and 1).
constexpr std::array<params::ParamNo, 28> kOutputs = {
    60, 61, 62, 63, 64, 70,  71,  72,  73,  74,  80,  81,  82,  83,
    84, 90, 91, 93, 94, 100, 101, 102, 103, 104, 110, 111, 112, 113};

// The design numbers, parameters 00 to 04.
struct Design {
  double D, x_min, f, xs_max, h2;
};

// Quantities that one step derives and a later step reads; angles in radians.
struct Work {
  double x_max = 0, z_lo = 0, z_hi = 0, x_c = 0;
  double theta_0 = 0, theta_lo = 0, theta_hi = 0, theta_w = 0, alpha_w = 0, dtheta = 0;
  double r_hi = 0, a = 0, c = 0, b2 = 0, r_lo = 0, x_sc = 0, z_sc = 0;
};

core::Refusal refusal(std::string_view reason) {
  std::string text = "  Design cannot be realised: check parameters 00 to 04 (";
  text += reason;
  text += ')';
  return {std::move(text)};
}

// Arc sine as the program evaluates it: atan2(u, sqrt((1 - u)(1 + u))).
double arc_sine(double u) { return std::atan2(u, std::sqrt((1 - u) * (1 + u))); }

// Step 1: the dish, its rim plane, focal angles and subtended angles.
void dish(const Design& d, Work& w, ParameterTable& out) {
  const double f = d.f;
  w.x_max = d.x_min + d.D;
  w.z_lo = d.x_min * d.x_min / (4 * f) - f;
  w.z_hi = w.x_max * w.x_max / (4 * f) - f;
  w.x_c = d.D / 2 + d.x_min;
  out.par(61) = f / (2 * w.x_max);
  out.par(60) = f / d.D;
  out.par(62) = std::sqrt(d.D * d.D + (w.z_hi - w.z_lo) * (w.z_hi - w.z_lo));
  const double s = (w.z_hi - w.z_lo) / out.par(62);  // sine of the rim-plane tilt
  const double t = (w.z_hi - w.z_lo) / d.D;          // its tangent
  const double kappa = std::sqrt(1 - s * s);         // its cosine
  w.theta_0 = 2 * std::atan(w.x_c / (2 * f));
  w.theta_lo = 2 * std::atan(d.x_min / (2 * f));
  w.theta_hi = 2 * std::atan(w.x_max / (2 * f));
  const double z_m = (w.z_hi + w.z_lo) / 2;
  out.par(63) = s * (f * t - d.x_min) + kappa * d.x_min * d.x_min / (4 * f);
  out.par(64) = f * s * (1 + 1 / ((1 + kappa) * kappa)) - d.x_min * (kappa + s * d.x_min / (4 * f));
  out.par(74) = w.theta_hi * kDegrees;
  out.par(72) = w.theta_0 * kDegrees;
  out.par(73) = w.theta_lo * kDegrees;
  // The two rim points where the dish is widest.
  const double r_w = 2 * std::sqrt(f * (f + z_m));
  w.theta_w = 2 * std::atan(std::sqrt(z_m / f + 1));
  const double rho_w = std::sqrt(r_w * r_w + z_m * z_m);
  w.alpha_w = 2 * arc_sine(d.D / (2 * rho_w));
  w.dtheta = w.theta_hi - w.theta_lo;
  out.par(71) = w.alpha_w * kDegrees;
  out.par(70) = w.dtheta * kDegrees;
}

// Step 2: the hyperboloid through the upper subreflector rim point, and the
// equivalent focal length. False when the magnification is zero.
bool hyperboloid(const Design& d, Work& w, ParameterTable& out) {
  const double f = d.f;
  w.r_hi = d.xs_max * (f / w.x_max + w.x_max / (4 * f));
  w.c = (f - d.h2) / 2;
  const double d2 = w.r_hi * w.r_hi - 4 * w.c * (w.r_hi * std::cos(w.theta_hi) - w.c);
  w.a = (std::sqrt(d2) - w.r_hi) / 2;
  const double a = w.a, c = w.c;
  const double f2 = c + a, f1 = c - a;
  w.b2 = c * c - a * a;
  out.par(111) = c;
  out.par(110) = a;
  out.par(101) = f2;
  out.par(100) = f1;
  out.par(102) = f2 + f1;
  out.par(113) = c / (a < 1e-10 ? 1e-10 : a);
  out.par(112) = std::sqrt(w.b2);
  const double M = f2 / f1;
  const double F = f * M;
  out.par(104) = M;
  out.par(103) = F;
  if (M == 0) return false;
  const double x_in = d.xs_max > d.x_min ? d.xs_max : d.x_min;
  out.par(114) =
      (1 + (x_in / (2 * F)) * (x_in / (2 * F))) / (1 + (w.x_max / (2 * F)) * (w.x_max / (2 * F)));
  out.par(94) = 2 * std::atan(w.x_max / (2 * F)) * kDegrees;
  out.par(93) = 2 * std::atan(d.x_min / (2 * F)) * kDegrees;
  out.par(91) = (out.par(93) + out.par(94)) / 2;
  out.par(90) = out.par(94) - out.par(93);
  return true;
}

// Step 3: the rotation centre of the subreflector tilts. Pivot 1 is the point
// where the central ray meets the subreflector, pivot 0 the prime focus; any
// other pivot keeps the user's parameters 50 and 51.
void rotation_centre(const Work& w, ParameterTable& out) {
  const double pivot = std::trunc(out.par(44));
  const double a = w.a, c = w.c;
  if (pivot == 1) {
    const double k = 1 / (c * std::cos(w.theta_0) + a);
    out.par(50) = k * std::sin(w.theta_0) * (c + a) * (c - a);
    out.par(51) = k * a * (a * std::cos(w.theta_0) + c) - c;
  } else if (pivot == 0) {
    out.par(50) = 0;
    out.par(51) = 0;
  }
}

// Step 4: the subreflector rim and its sizes.
void subreflector_sizes(const Design& d, Work& w, ParameterTable& out) {
  const double a = w.a, c = w.c;
  w.r_lo = (c * c - a * a) / (c * std::cos(w.theta_lo) + a);
  if (std::abs(w.r_lo - w.r_hi) < 1e-8) w.r_lo = w.r_hi;
  out.par(82) =
      std::sqrt(w.r_lo * w.r_lo + w.r_hi * w.r_hi - 2 * w.r_hi * w.r_lo * std::cos(w.dtheta));
  out.par(84) = w.r_lo * std::sin(w.theta_lo);
  w.x_sc = (d.xs_max + out.par(84)) / 2;
  w.z_sc = -(w.r_hi * std::cos(w.theta_hi) + w.r_lo * std::cos(w.theta_lo)) / 2;
  out.par(81) = 2 * std::sin(w.alpha_w / 2) * (a + c) * (c - a) / (c * std::cos(w.theta_w) + a);
  if (a > 1e-6) {
    const double q = (c * c / (a * a) - 1) * ((c + w.z_sc) * (c + w.z_sc) - a * a);
    out.par(80) = 2 * std::sqrt(q - w.x_sc * w.x_sc);
  } else {
    out.par(80) = out.par(81);  // a nearly flat subreflector
  }
}

// Step 5: the depth of the subreflector below the midpoint of its rim chord.
// False when the chord has no length, so that its tilt is undefined.
bool subreflector_depth(const Design& d, const Work& w, ParameterTable& out) {
  const double dz = -w.r_hi * std::cos(w.theta_hi) - w.z_sc;
  const double dx = d.xs_max - w.x_sc;
  if (dz == 0 && dx == 0) return false;
  const double phi = std::atan2(dz == 0 ? 0.0 : dz, dx);  // a zero dz of either sign gives +pi
  const double a = w.a, c = w.c, b2 = w.b2;
  const double A = c * c * std::cos(phi) * std::cos(phi) - a * a;
  const double B = -2 * (b2 * std::cos(phi) * (c + w.z_sc) + a * a * w.x_sc * std::sin(phi));
  const double C = b2 * w.z_sc * (w.z_sc + 2 * c) + b2 * b2 - a * a * w.x_sc * w.x_sc;
  out.par(83) = (-B - std::sqrt(std::max(0.0, B * B - 4 * A * C))) / (2 * A);
  return true;
}

bool all_finite(const ParameterTable& out) {
  const auto finite = [&out](params::ParamNo number) { return std::isfinite(out.par(number)); };
  return std::all_of(kOutputs.begin(), kOutputs.end(), finite) && finite(50) && finite(51);
}

}  // namespace

bool recompute_aperture_height(ParameterTable& p) {
  const double d = p.par(0);
  const double x = p.par(1);
  const double f = p.par(2);
  const double height = (x * x + (x + d / 2) * (x + d / 2)) / (8 * f) - f;
  if (!std::isfinite(height)) return false;
  p.par(42) = height;
  return true;
}

std::optional<core::Refusal> GEOMETRY(ParameterTable& p) {
  const Design d{p.par(0), p.par(1), p.par(2), p.par(3), p.par(4)};
  if (!(d.D > 0) || !(d.f > 0)) return refusal("D and f must be positive");
  ParameterTable out = p;
  Work w;
  dish(d, w, out);
  if (w.x_max == 0) return refusal("upper dish rim on the axis");
  if (!(d.xs_max < w.x_max)) return refusal("subreflector larger than the dish");
  if (!hyperboloid(d, w, out)) return refusal("zero magnification");
  rotation_centre(w, out);
  subreflector_sizes(d, w, out);
  if (!subreflector_depth(d, w, out)) return refusal("subreflector rim of no size");
  if (!all_finite(out)) return refusal("no finite geometry for these values");
  p = out;
  return std::nullopt;
}

}  // namespace geometry
