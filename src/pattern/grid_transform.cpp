#include "pattern/grid_transform.h"

#include <cstddef>

#include "pattern/transform.h"

namespace pattern {

void grid_power(const FrequencyGrid& grid, const ApertureSampleSet& samples, const SineTable& sines,
                std::span<double> power) {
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

}  // namespace pattern
