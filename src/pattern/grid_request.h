// What parameters 31 and 32 ask of the pattern grid: its size from their
// magnitudes, and from their signs the transform of each pattern.
#pragma once

#include "params/parameter_table.h"
#include "pattern/grid_transform.h"

namespace pattern {

struct GridRequest {
  // Nu and Nv: the magnitudes of parameters 31 and 32 truncated towards zero,
  // capped at the pattern table's row count (a NaN counts as the cap), so that
  // any value converts and a grid too large for the table is refused.
  int nu = 0;
  int nv = 0;
  // The reference and phaseless patterns sum with the exact transform when
  // parameter 31 is greater than zero, otherwise with the table transform.
  Transform reference = Transform::Table;
  // The actual pattern (and a beam map about its centre) the same way by
  // parameter 32.
  Transform actual = Transform::Table;

  // The pattern point count (Nu + 1) (Nv + 1); the caps keep it within int.
  int points() const { return (nu + 1) * (nv + 1); }
};

GridRequest grid_request(const params::ParameterTable& p);

}  // namespace pattern
