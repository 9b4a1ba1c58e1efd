// One ray from the displaced feed over the displaced and tilted subreflector
// and the dish to the aperture plane.
#pragma once

#include "format/format.h"
#include "params/parameter_table.h"

namespace rays {

struct RayResult {
  double x_d = 0, y_d = 0;           // dish hit point
  double e_x = 0, e_y = 0, e_z = 0;  // direction after the dish
  double u_x = 0, u_y = 0, u_z = 0;  // direction from the feed to the subreflector
  double rho_d = 0;                  // dish hit distance from the aperture centre (xy-plane)
  double x_a = 0, y_a = 0;           // aperture-plane crossing, x relative to the aperture centre
  double path = 0;                   // feed -> subreflector -> dish -> aperture plane, m
  // False when the reflected ray misses the dish (negative discriminant) or runs
  // parallel to the aperture plane; the other outputs are then finite but
  // carry no meaning (zero, except the feed direction when it is defined).
  bool reaches_aperture = true;
  // True when the steep branch found a negative distance to the dish; t holds it
  // (the caller writes the warning record).
  bool negative_distance = false;
  double t = 0;  // distance from the subreflector point to the dish along the ray
};

// Everything the tracer reads from the parameter table, read once per aperture
// field rather than once per ray, with the tilt functions of the subreflector.
// A feed array traces its feeds by changing the feed offsets of a copy.
struct TraceSystem {
  double f = 0;                          // paraboloid focal length (02)
  double x_c = 0;                        // aperture centre abscissa, X_min + D/2
  double dx_s = 0, dy_s = 0, dz_s = 0;   // subreflector offsets (10, 11, 12)
  double alpha_x = 0, s_x = 0, c_x = 1;  // subreflector x-tilt (13), radians, sine, cosine
  double alpha_y = 0, s_y = 0, c_y = 1;  // subreflector y-tilt (14)
  double dx_f = 0, dy_f = 0, dz_f = 0;   // feed offsets (20, 21, 22)
  double z_a = 0;                        // aperture plane height (42)
  double x_p = 0, z_p = 0;               // rotation centre (50, 51)
  double a = 0, c = 0, b2 = 0;           // hyperbola constants (110, 111) and b^2
};

// Reads the tracer's inputs; the geometry must have been derived beforehand.
TraceSystem trace_system(const params::ParameterTable& p);

// Traces the ray of design point (r, phi): distance r from the paraboloid axis,
// azimuth phi in radians. Closed form, one quadratic, no allocation.
RayResult RAYTRACE(const TraceSystem& s, double r, double phi);

// The part of a ray that does not depend on the feed: the subreflector point
// that serves design point (r, phi), moved with the subreflector, and the
// tilted subreflector normal there. A feed array finds it once per grid point
// and traces every feed over it.
struct SubreflectorHit {
  double x = 0, y = 0, z = 0;        // the moved point, from the prime focus
  double n_x = 0, n_y = 0, n_z = 0;  // the tilted unit normal
};
SubreflectorHit subreflector_hit(const TraceSystem& s, double r, double phi);

// The rest of the ray: from the feed of `s` over `hit` to the aperture plane.
// RAYTRACE(s, r, phi) is RAYTRACE(s, subreflector_hit(s, r, phi)).
RayResult RAYTRACE(const TraceSystem& s, const SubreflectorHit& hit);

// The same for a single ray traced straight from the parameter table.
RayResult RAYTRACE(const params::ParameterTable& p, double r, double phi);

// Writes the warning record of a ray whose distance to the dish came out
// negative (nothing for any other ray).
void warn_negative_distance(const RayResult& ray, format::RecordSink& sink);

}  // namespace rays
