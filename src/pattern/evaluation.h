// The nine values one evaluation returns.
#pragma once

namespace pattern {

// The nine values an evaluation hands back (held by the evaluation cycle).
struct EvaluationResult {
  double phi_x = 0;  // inclination of the central feed ray to the yz plane, deg (parameter 131)
  double phi_y = 0;  // the same to the xz plane, deg (parameter 132)
  double u_c = 0;    // final beam centre u, lambda/D
  double v_c = 0;    // final beam centre v, lambda/D
  double u_lo = 0;   // lower half-power point along u, lambda/D
  double u_hi = 0;   // upper half-power point along u, lambda/D
  int k_max = 0;     // pattern-table row of the largest power of the final pass
  double p_max = 0;  // that largest power
  int ray_count = 0;
};

}  // namespace pattern
