/*
 * Computes closed-form reflector estimates from the parameter table and prints them as one block.
 * classical_approximations fills an Approximations record in a fixed order. The sign of parameter
 * 41 chooses Gaussian or pedestal illumination, and tau and the illumination coefficients come
 * first. The two beam deviation factors follow, then the rates and feed offsets that read them,
 * and the aberration losses that need the coefficients. FORMULAE lays the record out as label,
 * value and unit rows through one reused layout.
 */
#include "geometry/formulae.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/numeric.h"

namespace geometry {

namespace {

constexpr double kDegPerRad = 57.295779513082195;
constexpr double kNeperPerDb = 0.1151292546497;  // ln 10 / 20

// The empirical coefficients of the beam width and side lobe rules are
// single-precision constants, widened.
constexpr double kBeam0 = 1.243f;
constexpr double kBeam1 = -0.343f;
constexpr double kBeam2 = 0.12f;
constexpr double kLobeSlope = 7.9f;
constexpr double kLobeBase = -24.7f;

// Beam deviation factor for a focal ratio a, parabolic illumination on a
// pedestal with edge amplitude tau.
double pedestal_bdf(double a, double tau) {
  // s is the square of 4 a; a focal ratio of 0.4 gives s = 2.56.
  const double s = (4 * a) * (4 * a);
  const double u = 1 - tau;
  // With tau = 1, u is 0, the denominator is 1 and the result reduces to 2 s (1 - s ln(1/s + 1)).
  return s * (2 * (1 - s * std::log(1 / s + 1)) * (u * s + 1) - u) /
         (1 - 0.3333333333333333 * 2 * u);
}

void illumination_coefficients(double taper_db, Approximations& r) {
  // The pedestal coefficients depend on tau alone. For tau = 1, p = 2 gives c_coma = 1.6 - 0.6 =
  // 1, c_ast = (11 - 2) / 9 = 1 and taper_loss = 1 - 3 / 3 = 0.
  if (!r.gaussian) {
    const double p = r.tau + 1;
    r.c_coma = 1.6 - 1.2 / p;
    r.c_ast = (11 - (4 / p + 2) / p) * 0.1111111111111111;
    r.taper_loss = 1 - 0.75 * p * p / (r.tau * r.tau + p);
    return;
  }
  // This branch runs only for a negative taper_db, so alpha is negative and g = exp(-alpha) - 1 is
  // positive.
  const double alpha = kNeperPerDb * taper_db;
  const double g = std::exp(-alpha) - 1;
  const double ea = std::exp(alpha);
  r.c_ast = 8 / (alpha * alpha) - (4 / g + 6 - 4 / alpha) / g;
  r.taper_loss = 1 + 2 * (1 - ea) / ((ea + 1) * alpha);
  r.c_coma = -24 / (alpha * alpha * alpha) - (4 - 12 / alpha * (1 - 2 / alpha)) / g;
}

void deviation_rates(const params::ParameterTable& p, Approximations& r) {
  const double f = p.par(2), c = p.par(111), m = p.par(104), z_piv = p.par(51);
  const double b1 = r.b_dish, b2 = r.b_equivalent;
  // Translation rates are converted from radians to degrees with kDegPerRad; the rotation rates
  // below are ratios of angles and carry no conversion.
  r.secondary_translation = -(b1 - b2 / m) * (1 / f) * kDegPerRad;
  r.feed_translation = -b2 / (f * m) * kDegPerRad;
  r.secondary_about_vertex = (b2 + b1) * (2 * c / f) / (m + 1);
  r.secondary_about_focus = b2 * (2 * c / f) / m;
  r.primary_translation = -b1 * (1 / f) * kDegPerRad;
  // z_piv is parameter 51. At z_piv = 0 this rate reduces to 2 c b2 / (f m), the same as
  // secondary_about_focus.
  r.secondary_about_pivot = (1 / f) * ((2 * c + z_piv) * b2 / m - z_piv * b1);
  r.primary_rotation = b1 + 1;
}

void offset_aberrations(const params::ParameterTable& p, Approximations& r) {
  const double d = p.par(0), f = p.par(2), lambda = p.par(40);
  const double ds = p.par(80), big_f = p.par(103), m = p.par(104);
  // theta_f is the distance of the point (parameter 20, parameter 21) from the axis over parameter
  // 103, an angle in radians.
  const double theta_f = std::sqrt(p.par(20) * p.par(20) + p.par(21) * p.par(21)) / big_f;
  const double root_q = core::kPi * d * d * d * theta_f / (16 * f * lambda);
  const double q = root_q * root_q;
  const double a0 = (theta_f / ds) * (theta_f / ds) * q / 3;
  // Both losses are fractions that FORMULAE multiplies by 100, while diffraction_loss already
  // returns percent.
  r.astig_loss = 3 * a0 * r.c_ast / (m * m);
  const double coma_den = 6 * m * m * f;
  r.coma_loss = 0.5 * q * r.c_coma / (coma_den * coma_den);
}

double diffraction_loss(double lambda, double ds, double tau) {
  // Near tau = 1 the general form's tau ln(tau) / (1 - tau) becomes 0/0. So when 1 - tau is below
  // 1e-5, an expression linear in tau takes its place.
  if (1 - tau < 1e-5) return std::sqrt(lambda / ds) * (0.6366197723675799 * tau) * 100;
  return -100 * std::sqrt(lambda / ds) * 2 * tau * std::log(tau) / (core::kPi * (1 - tau));
}

}  // namespace

double EI(double x) {
  const double t = -x;
  // t must be positive: the log gives minus infinity at x = 0 and NaN for positive x. Above t = 1
  // the rational form is used instead.
  if (t <= 1) {
    return std::log(t) + 0.00107857 * (0.6763551046 - t) *
                             (t * t - 9.54127532937 * t + 31.7221095234) *
                             (t * t + 1.168574739854 * t + 24.9432440739);
  }
  return -(t * t + 2.334733 * t + 0.250621) / (t * std::exp(t) * (t * t + 3.330657 * t + 1.681534));
}

double BDFG(double a, double taper) {
  const double beta = kNeperPerDb * taper;
  // With a positive taper, the denominator 10^(T/20) - 1 - beta is positive, since e^beta exceeds
  // 1 + beta, and EI receives only negative arguments.
  const double q = 1.842068074395 * taper * a * a;
  const double n = 0.2302585092994 * taper * a * a *
                   (8 * (std::exp(beta) - 1) +
                    14.73654459516 * taper * a * a * std::exp(beta + q) * (EI(-q) - EI(-beta - q)));
  return n / (std::pow(10.0, 0.05 * taper) - 1 - beta);
}

Approximations classical_approximations(const params::ParameterTable& p) {
  const double d = p.par(0), f = p.par(2), lambda = p.par(40), taper_db = p.par(41);
  const double big_f = p.par(103), f1 = p.par(100);
  Approximations r;
  r.gaussian = taper_db < 0;  // a negative zero takes the pedestal model
  // tau is the edge amplitude for either model; a taper of -10 or +10 dB gives 10^-0.5, about
  // 0.316.
  r.tau = std::pow(10.0, -0.05 * std::abs(taper_db));
  illumination_coefficients(taper_db, r);

  if (r.gaussian) {
    // BDFG takes the taper as a positive number, hence the sign change.
    r.b_dish = BDFG(f / d, -taper_db);
    r.b_equivalent = BDFG(big_f / d, -taper_db);
  } else {
    r.b_dish = pedestal_bdf(f / d, r.tau);
    r.b_equivalent = pedestal_bdf(big_f / d, r.tau);
  }
  deviation_rates(p, r);

  // At tau = 1 the side lobe is 7.9 - 24.7 = -16.8 dB, about 2.09 percent, and the beam factor
  // below is 0.12 - 0.343 + 1.243 = 1.02.
  r.side_lobe_db = kLobeSlope * r.tau + kLobeBase;
  r.side_lobe_percent = std::pow(10.0, 0.1 * r.side_lobe_db) * 100;
  r.beam_factor = (kBeam2 * r.tau + kBeam1) * r.tau + kBeam0;
  r.hpbw_rad = lambda * r.beam_factor / d;
  r.hpbw_deg = kDegPerRad * r.hpbw_rad;
  // Each feed offset is the lateral shift in m that moves the beam by one half-power width: the
  // width divided by the deviation factor, times the focal length, negated.
  r.offset_prime = -(r.hpbw_rad / r.b_dish) * f;
  r.offset_secondary = -(r.hpbw_rad / r.b_equivalent) * big_f;

  offset_aberrations(p, r);
  r.diffraction_loss = diffraction_loss(lambda, p.par(80), r.tau);
  r.petzval = f * f1 / (f1 + f);
  return r;
}

void FORMULAE(const params::ParameterTable& p, format::RecordSink& channel) {
  const Approximations r = classical_approximations(p);
  // This label carries the value of parameter 51, so it is formatted at run time while the other
  // labels are literals.
  const std::string pivot_label = format::record(
      "(A,A,F5.2,A)", " Beam dev. due to secondary rotation about ", "\"", p.par(51), "\"");

  constexpr std::string_view kPercent = "            [%]";
  constexpr std::string_view kPerShift = "*Xoff/m   [deg]";
  constexpr std::string_view kPerTilt = "*tilt/deg [deg]";
  constexpr std::string_view kPerBeam = "*NoOfBeams  [m]";
  struct Row {
    std::string_view label;
    double value;
    std::string_view unit;
  };
  const Row rows[] = {
      {" Half power beam width (Baars 2003) ..............", r.hpbw_deg, "          [deg]"},
      {" First side lobe power level due to taper (Baars) ", r.side_lobe_percent, kPercent},
      {" Gain loss due to tapered illumination ...........", 100 * r.taper_loss, kPercent},
      {" Gain loss due to diffraction at subrefl. (Lamb) .", r.diffraction_loss, kPercent},
      {" Astigmatic gain loss due to lateral feed offset .", 100 * r.astig_loss, kPercent},
      {" Coma gain loss due to lateral feed offset .......", 100 * r.coma_loss, kPercent},
      {" Aberration (astigmatism & coma) gain loss .......", 100 * (r.astig_loss + r.coma_loss),
       kPercent},
      {" Petzval surface radius (inverse field curvature) .", r.petzval, "            [m]"},
      {" Beam dev. due to primary translation (Baars) .....", r.primary_translation, kPerShift},
      {" Beam dev. due to primary rotation ...............", r.primary_rotation, kPerTilt},
      {" Beam dev. due to secondary translation ..........", r.secondary_translation, kPerShift},
      {" Beam dev. due to secondary rotation about vertex", r.secondary_about_vertex, kPerTilt},
      {" Beam dev. due to secondary rotation about focus .", r.secondary_about_focus, kPerTilt},
      {pivot_label, r.secondary_about_pivot, kPerTilt},
      {" Beam dev. due to feed translation in sec. focus .", r.feed_translation, kPerShift},
      {" Feed offset per beam width, prime focus (Baars) .", r.offset_prime, kPerBeam},
      {" Feed offset per beam width, secondary focus .....", r.offset_secondary, kPerBeam},
  };
  // One write: the layout is reused for every row, and the final blank item
  // makes one more record.
  std::vector<format::Item> items;
  // Each row adds label, value and unit, the three items one pass of the layout consumes, so 17
  // rows give 51 items before the blank one.
  for (const Row& row : rows) items.insert(items.end(), {row.label, row.value, row.unit});
  items.emplace_back(std::string_view(" "));

  channel.write("(T8,A)", " Some characteristics valid for symmetric reflector antenna");
  channel.write("(1X,A,/)",
                " (classical optics approx.; parabolic on pedestal or Gaussian illumin.)");
  channel.write_items("(A,T51,F9.4,A)", items);
}

}  // namespace geometry
