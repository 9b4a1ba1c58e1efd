// Designs shared by the ray tests: the worked symmetric and offset antennas
// with their geometry derived and the aperture plane placed as at start-up.
#pragma once

#include <gtest/gtest.h>

#include "geometry/geometry.h"
#include "params/parameter_table.h"

namespace rays_test {

struct Design {
  const char* name;
  double D, x_min, f, xs_max, h2;
};

inline constexpr Design kSymmetric{"symmetric", 32, -16, 11.2, 1.6, 0};
inline constexpr Design kOffset{"offset", 12, 0.5, 4.8, 0.9, 0.3};

// The design with the geometry derived, rotation about the subreflector
// vertex, the aperture plane at its start-up height, a 6 cm wavelength.
inline params::ParameterTable table_of(const Design& d, double pivot = 1) {
  params::ParameterTable p;
  p.par(0) = d.D;
  p.par(1) = d.x_min;
  p.par(2) = d.f;
  p.par(3) = d.xs_max;
  p.par(4) = d.h2;
  p.par(40) = 0.06;
  p.par(44) = pivot;
  const double x = d.x_min, x_c = d.x_min + d.D / 2;
  p.par(42) = (x * x + x_c * x_c) / (8 * d.f) - d.f;
  if (geometry::GEOMETRY(p)) ADD_FAILURE() << d.name << " cannot be realised";
  return p;
}

// A design ready for an aperture field: parameter 30 (rays per radius, with
// the feed-array code when there is one), taper T, reference mode m.
inline params::ParameterTable field_table(const Design& d, double code, double T = 12,
                                          double m = 2) {
  params::ParameterTable p = table_of(d);
  p.par(30) = code;
  p.par(41) = T;
  p.par(43) = m;
  return p;
}

}  // namespace rays_test
