// One ray from the displaced feed over the displaced and tilted subreflector
// and the dish to the aperture plane.
#pragma once

#include "params/parameter_table.h"

namespace rays {

struct RayResult {
  double x_d = 0, y_d = 0;            // dish hit point
  double e_x = 0, e_y = 0, e_z = 0;   // direction after the dish
  double u_x = 0, u_y = 0, u_z = 0;   // direction from the feed to the subreflector
  double rho_d = 0;                   // dish hit distance from the aperture centre (xy-plane)
  double x_a = 0, y_a = 0;            // aperture-plane crossing, x relative to the aperture centre
  double path = 0;                    // feed -> subreflector -> dish -> aperture plane, m
  // False when the reflected ray misses the dish (negative discriminant) or runs
  // parallel to the aperture plane; the other outputs are then finite but
  // carry no meaning.
  bool reaches_aperture = true;
  // True when the steep branch found a negative distance to the dish; t holds it
  // (the caller writes the warning record).
  bool negative_distance = false;
  double t = 0;
};

// Traces the ray of design point (r, phi): distance r from the paraboloid axis,
// azimuth phi in radians.
RayResult RAYTRACE(const params::ParameterTable& p, double r, double phi);

}  // namespace rays
