// Far-field power over a whole rectangular grid of spatial frequencies in one
// request. The pattern evaluation asks for every grid it needs through this
// one function, so a faster method can replace the point-by-point sum here
// without touching the evaluation.
#pragma once

#include <span>

#include "core/numeric.h"
#include "pattern/grid_workspace.h"
#include "pattern/sine_table.h"

namespace pattern {

enum class Transform { Exact, Table };

// Points (u[i] + u_shift, v[j] + v_shift), rad/m, for i over u and j over v.
struct FrequencyGrid {
  std::span<const double> u;
  std::span<const double> v;
  double u_shift = 0;
  double v_shift = 0;
  Transform transform = Transform::Exact;
};

// The samples summed at every point: the first `count` elements of each array.
// Phaseless sums ignore `phase`, which may then be empty.
struct ApertureSampleSet {
  std::span<const core::Stored> x;
  std::span<const core::Stored> y;
  std::span<const core::Stored> amp;
  std::span<const core::Stored> phase;
  int count = 0;
  bool phased = true;
};

// Writes |F|^2 of point (i, j) to power[u.size() * j + i] (u runs fastest, as
// in the pattern table). `power` holds at least u.size() * v.size() values;
// `sines` is read by the table transform only. The exact transform of a grid
// of four points or more is summed in separable form, the table transform
// with its phases rounded exactly as point by point; both agree with the
// point-by-point transforms to rounding, and give the same bits whatever the
// number of threads in `ws`.
void grid_power(const FrequencyGrid& grid, const ApertureSampleSet& samples, const SineTable& sines,
                GridWorkspace& ws, std::span<double> power);

// The same with scratch storage of its own, allocated on every call.
void grid_power(const FrequencyGrid& grid, const ApertureSampleSet& samples, const SineTable& sines,
                std::span<double> power);

}  // namespace pattern
