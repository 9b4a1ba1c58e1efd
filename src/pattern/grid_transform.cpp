#include "pattern/grid_transform.h"

#include <cstddef>

#include "pattern/separable_grid.h"
#include "pattern/table_grid.h"
#include "pattern/transform.h"

namespace pattern {

namespace {

// Below this many points the exact transform sums every point on its own
// (with vector sines and cosines): the separable form takes at least four
// sines and cosines per sample, a single point one.
constexpr std::size_t kSeparablePoints = 4;

// Every point with the point-by-point transforms themselves.
void point_by_point(const FrequencyGrid& grid, const ApertureSampleSet& samples,
                    const SineTable& sines, std::span<double> power) {
  const int n = samples.phased ? samples.count : -samples.count;
  const std::size_t nu = grid.u.size();
  for (std::size_t j = 0; j < grid.v.size(); ++j) {
    const double v = grid.v[j] + grid.v_shift;
    for (std::size_t i = 0; i < nu; ++i) {
      const double u = grid.u[i] + grid.u_shift;
      const FarField f =
          grid.transform == Transform::Exact
              ? DFTXYAP(samples.x, samples.y, samples.amp, samples.phase, n, u, v)
              : DFTXYAPROX(samples.x, samples.y, samples.amp, samples.phase, n, u, v, sines);
      power[nu * j + i] = f.power();
    }
  }
}

}  // namespace

void grid_power(const FrequencyGrid& grid, const ApertureSampleSet& samples, const SineTable& sines,
                GridWorkspace& ws, std::span<double> power) {
  if (ws.point_by_point()) {
    point_by_point(grid, samples, sines, power);
  } else if (grid.transform == Transform::Table) {
    table_grid_power(grid, samples, sines, ws, power);
  } else if (grid.u.size() * grid.v.size() < kSeparablePoints) {
    direct_grid_power(grid, samples, ws, power);
  } else {
    separable_grid_power(grid, samples, ws, power);
  }
}

void grid_power(const FrequencyGrid& grid, const ApertureSampleSet& samples, const SineTable& sines,
                std::span<double> power) {
  GridWorkspace ws;
  grid_power(grid, samples, sines, ws, power);
}

}  // namespace pattern
