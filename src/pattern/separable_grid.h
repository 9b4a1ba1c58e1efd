// The exact transform over a whole grid in separable form. With the centre
// shift folded into the sample weights a(k) = A(k) exp(i (P(k) - u_c x(k) -
// v_c y(k))), every grid point is
//   F(u_i, v_j) = sum over k of a(k) exp(-i u_i x(k)) exp(-i v_j y(k)),
// a complex matrix product of column factors and weighted row factors. Along
// an evenly spaced axis the factors come from their neighbours by complex
// multiplications, with an exact sine and cosine every 32 points so that
// rounding cannot build up; an uneven axis takes sine and cosine at every
// point. The product runs in blocks of samples that stay in cache, with real
// and imaginary parts in separate arrays for the vector kernels; a large
// grid's samples are summed in parts shared out among the workspace's
// threads.
#pragma once

#include <span>

#include "pattern/grid_transform.h"
#include "pattern/grid_workspace.h"

namespace pattern {

// Writes |F|^2 of grid point (i, j) to power[grid.u.size() * j + i], as
// grid_power does for the exact transform.
void separable_grid_power(const FrequencyGrid& grid, const ApertureSampleSet& samples,
                          GridWorkspace& ws, std::span<double> power);

// The same for a grid of a few points, each summed on its own as the
// point-by-point transform sums it, with the sines and cosines of a block of
// samples taken together.
void direct_grid_power(const FrequencyGrid& grid, const ApertureSampleSet& samples,
                       GridWorkspace& ws, std::span<double> power);

}  // namespace pattern
