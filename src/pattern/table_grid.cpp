#include "pattern/table_grid.h"

#include <algorithm>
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
    for (std::size_t i = 0; i < nu; ++i) {
      double re = 0;
      double im = 0;
      kernels::table_sums(ws.isa(), row, grid.u[i] + grid.u_shift, sines.t.data(), w.indices.data(),
                          re, im);
      power[nu * j + i] = re * re + im * im;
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
  const std::size_t rows = grid.v.size();
  const double terms = static_cast<double>(points) * samples.count;
  const int shares =
      terms < kParallelTerms
          ? 1
          : static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(ws.threads()), rows));
  const std::size_t per_share = (rows + static_cast<std::size_t>(shares) - 1) / shares;
  auto job = [&](int s) {
    const std::size_t j0 = std::min(rows, static_cast<std::size_t>(s) * per_share);
    const std::size_t j1 = std::min(rows, j0 + per_share);
    table_rows(grid, samples.count, sines, ws, ws.share(s), j0, j1, power);
  };
  ws.pool().run(shares, job);
}

}  // namespace pattern
