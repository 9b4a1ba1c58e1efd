// Designs the tests share.
#pragma once

#include "geometry/geometry.h"
#include "params/parameter_table.h"
#include "params/table_display.h"

namespace testsupport {

// The symmetric worked design: D = 32, X_min = -16, f = 11.2, Xs_max = 1.6,
// h2 = 0, defaults otherwise, parameter 42 recomputed for it.
inline void load_symmetric_design(params::ParameterTable& p) {
  params::load_defaults(p);
  p.par(0) = 32;
  p.par(1) = -16;
  p.par(2) = 11.2;
  p.par(3) = 1.6;
  p.par(4) = 0;
  geometry::recompute_aperture_height(p);
}

}  // namespace testsupport
