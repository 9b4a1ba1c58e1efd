/*
 * Tabulates the subreflector as seen from the feed. subreflector_sections places an odd number of
 * chords evenly from x_min to x_min + D across the circular aperture. section_at carries each
 * chord's lateral rim point from the paraboloid to the hyperboloid at the same focal angle and
 * measures it from the feed. departures_from_circle then compares every width with a cone fixed by
 * the first and last sections, and SUBSHAPE prints nine values per section.
 */
#include "geometry/subshape.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/numeric.h"

namespace geometry {

namespace {

constexpr double kInv180 = 0.005555555555555556;

double degrees(double rad) { return rad * 180 * core::kInvPi; }

// |magnitude| with the sign of `sign` (a zero sign counts as positive).
double with_sign(double magnitude, double sign) {
  return sign < 0 ? -std::abs(magnitude) : std::abs(magnitude);
}

struct Design {
  double d, x_min, f, m, a, c;
};

// Traces the lateral rim point of the aperture chord at x back to the
// subreflector and views it from the secondary focus.
SubreflectorSection section_at(const Design& g, double x) {
  const double half = g.d / 2;
  const double dx = x - g.x_min - half;
  // y is the half-chord of the aperture circle at x; the clamp keeps rounding at the rims from
  // taking the root of a negative number.
  const double y = std::sqrt(std::max(0.0, half * half - dx * dx));
  // rho takes the sign of x, so chords below the axis give negative focal angles and a negative
  // phi.
  const double rho = with_sign(std::sqrt(x * x + y * y), x);
  const double theta = 2 * std::atan(rho / (2 * g.f));

  const double r_d = 2 * g.f / (1 + std::cos(theta));
  const double r_s = (g.c - g.a) * (g.a + g.c) / (g.c * std::cos(theta) + g.a);
  // The lateral offset is scaled by the ratio of the subreflector distance r_s to the dish
  // distance r_d at the same focal angle.
  const double y_s = y * r_s / r_d;
  const double r_r = r_s * std::sin(theta);
  const double x_s = std::sqrt(std::max(0.0, r_r * r_r - y_s * y_s));
  const double z_s = 2 * g.c - r_s * std::cos(theta);

  // The sign comes from x, not from x_s, which the root above makes non-negative.
  const double phi = with_sign(std::atan(x_s / z_s), x);
  const double psi_lateral = std::atan(y_s / std::sqrt(z_s * z_s + x_s * x_s));
  const double theta_true = std::atan(r_r / z_s);
  const double theta_equivalent = 2 * std::atan(rho / (2 * g.f * g.m));

  SubreflectorSection s;
  s.phi = static_cast<core::Stored>(degrees(phi));
  s.full_width = static_cast<core::Stored>(degrees(2 * psi_lateral));
  s.feed_angle_diff = static_cast<core::Stored>(degrees(theta_equivalent - theta_true));
  s.x_position = static_cast<core::Stored>(x_s);
  s.diameter = static_cast<core::Stored>(2 * y_s);
  return s;
}

// Compares each width with that of a circular cone through the first and the
// last section.
void departures_from_circle(std::vector<SubreflectorSection>& sections) {
  // Centre and half cone are formed in single precision from the stored elevations.
  const core::Stored centre = (sections.front().phi + sections.back().phi) * 0.5f;
  const core::Stored half_cone = (sections.back().phi - sections.front().phi) * 0.5f;
  const double cos_half_cone = std::cos(half_cone * core::kPi * kInv180);
  for (SubreflectorSection& s : sections) {
    const double delta = (s.phi - centre) * core::kPi * kInv180;
    // At the first and last sections delta is minus or plus the half cone, so r is 1 and psi is 0.
    // Their widths are near zero too, since y vanishes at the rims, so off_circle is near zero at
    // both ends. The min keeps r at most 1 under rounding.
    const double r = std::min(1.0, cos_half_cone / std::cos(delta));
    const double psi = std::atan2(std::sqrt(std::max(0.0, (1 - r) * (1 + r))), r);
    s.off_circle = static_cast<core::Stored>(degrees(2 * psi) - s.full_width);
  }
}

}  // namespace

// nd = 7 gives 7 sections. nd = 0 or any negative nd gives 3, and nd = 200 gives 101, the most.
int subshape_section_count(int nd) { return 2 * std::clamp(nd / 2, 1, 50) + 1; }

std::vector<SubreflectorSection> subreflector_sections(const params::ParameterTable& p, int nd) {
  const Design g{p.par(0), p.par(1), p.par(2), p.par(104), p.par(110), p.par(111)};
  const int n_sections = subshape_section_count(nd);
  const int n = n_sections - 1;
  std::vector<SubreflectorSection> sections;
  sections.reserve(static_cast<std::size_t>(n_sections));
  for (int k = 0; k <= n; ++k) sections.push_back(section_at(g, k * g.d / n + g.x_min));
  departures_from_circle(sections);
  return sections;
}

void SUBSHAPE(const params::ParameterTable& p, int nd, format::RecordSink& console) {
  const std::vector<SubreflectorSection> sections = subreflector_sections(p, nd);
  // The count is always odd, so this is the section at the aperture centre.
  const SubreflectorSection& middle = sections[sections.size() / 2];

  std::vector<format::Item> items;
  items.reserve(sections.size() * 9);
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const SubreflectorSection& s = sections[i];
    // The first section is its own predecessor, so its increment is 0.
    const SubreflectorSection& before = sections[i == 0 ? 0 : i - 1];
    items.insert(items.end(),
                 {static_cast<int>(i + 1), s.phi, static_cast<double>(s.phi) - middle.phi,
                  s.full_width, s.off_circle, s.feed_angle_diff, s.diameter,
                  s.x_position - middle.x_position, s.x_position - before.x_position});
  }

  console.list("   Subreflector shape  (angles seen from feed in deg,     last 3 columns in m)",
               "   i    Phi    Phi-Phi_m Full_width Off_circ. PhiS'-PhiS  Diam.  r(c) increm.");
  // The layout holds the nine items of one section and is reused for every record.
  console.write_items("(I5,3F10.5,2F11.7,3F7.3)", items);
}

}  // namespace geometry
