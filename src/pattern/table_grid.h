// The table transform over a whole grid. Every point is the table
// transform's sum with every phase rounded to its table index exactly as the
// point-by-point transform rounds it; the sums run across samples in vector
// lanes, and the grid rows are shared out among the workspace's threads.
#pragma once

#include <span>

#include "pattern/grid_transform.h"
#include "pattern/grid_workspace.h"
#include "pattern/model.h"

namespace pattern {

// Writes |F|^2 of grid point (i, j) to power[grid.u.size() * j + i], as
// grid_power does for the table transform.
void table_grid_power(const FrequencyGrid& grid, const ApertureSampleSet& samples,
                      const SineTable& sines, GridWorkspace& ws, std::span<double> power);

}  // namespace pattern
