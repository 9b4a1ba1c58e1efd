#include "pattern/table_grid.h"

#include <algorithm>
#include <atomic>
#include <cstddef>

namespace pattern {

namespace {

// The samples as doubles, a phaseless sum with zero phases (subtracting 0
// changes no phase).
void convert_samples(const ApertureSampleSet& samples, GridWorkspace& ws) {
  const auto n = static_cast<std::size_t>(samples.count);
  for (auto* v : {&ws.x, &ws.y, &ws.phase, &ws.amp}) fit(*v, n);
  for (std::size_t k = 0; k < n; ++k) {
    ws.x[k] = samples.x[k];
    ws.y[k] = samples.y[k];
    ws.amp[k] = samples.amp[k];
    ws.phase[k] = samples.phased ? double{samples.phase[k]} : 0.0;
  }
}

// Rows [j0, j1) of the grid.
void table_rows(const FrequencyGrid& grid, int count, const SineTable& sines, GridWorkspace& ws,
                ShareScratch& w, std::size_t j0, std::size_t j1, std::span<double> power) {
  const auto n = static_cast<std::size_t>(count);
  fit(w.vy, n);
  fit(w.indices, kernels::kTableBlock);
  const kernels::TableRow row{ws.x.data(), w.vy.data(), ws.phase.data(), ws.amp.data(), count};
  const std::size_t nu = grid.u.size();
  for (std::size_t j = j0; j < j1; ++j) {
    const double v = grid.v[j] + grid.v_shift;
    for (std::size_t k = 0; k < n; ++k) w.vy[k] = v * ws.y[k];
    for (std::size_t i0 = 0; i0 < nu; i0 += kernels::kTablePoints) {
      const int points = static_cast<int>(std::min<std::size_t>(kernels::kTablePoints, nu - i0));
      double u[kernels::kTablePoints];
      double re[kernels::kTablePoints];
      double im[kernels::kTablePoints];
      for (int p = 0; p < points; ++p) u[p] = grid.u[i0 + p] + grid.u_shift;
      kernels::table_sums(ws.isa(), row, u, points, sines.t.data(), w.indices.data(), re, im);
      for (int p = 0; p < points; ++p) power[nu * j + i0 + p] = re[p] * re[p] + im[p] * im[p];
    }
  }
}

}  // namespace

void table_grid_power(const FrequencyGrid& grid, const ApertureSampleSet& samples,
                      const SineTable& sines, GridWorkspace& ws, std::span<double> power) {
  const std::size_t points = grid.u.size() * grid.v.size();
  if (points == 0) return;
  if (samples.count <= 0) {
    std::fill(power.begin(), power.begin() + static_cast<std::ptrdiff_t>(points), 0.0);
    return;
  }
  convert_samples(samples, ws);
  // Rows are handed out one at a time, so that a thread slowed by other work
  // on the machine takes fewer of them; each point is summed alike on any.
  const std::size_t rows = grid.v.size();
  const double terms = static_cast<double>(points) * samples.count;
  const int shares =
      terms < kParallelTerms
          ? 1
          : static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(ws.threads()), rows));
  std::atomic<std::size_t> next_row{0};
  auto job = [&](int s) {
    for (std::size_t j = next_row++; j < rows; j = next_row++) {
      table_rows(grid, samples.count, sines, ws, ws.share(s), j, j + 1, power);
    }
  };
  ws.pool().run(shares, job);
}

}  // namespace pattern
