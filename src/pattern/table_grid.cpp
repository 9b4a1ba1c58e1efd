#include "pattern/table_grid.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <limits>

namespace pattern {

namespace {

// The largest magnitude of `values`, infinite when one is not finite.
double largest(const double* values, int n) {
  double most = 0;
  bool finite = true;
  for (int k = 0; k < n; ++k) {
    const double a = std::abs(values[k]);
    finite &= a <= std::numeric_limits<double>::max();
    most = std::max(most, a);
  }
  return finite ? most : std::numeric_limits<double>::infinity();
}

// The samples as doubles, padded with silent samples to whole vectors; a
// phaseless sum with zero phases (subtracting 0 changes no phase).
kernels::TableSamples convert_samples(const ApertureSampleSet& samples, GridWorkspace& ws) {
  const int count = samples.count;
  const int padded =
      (count + kernels::kTableLanes - 1) / kernels::kTableLanes * kernels::kTableLanes;
  const auto n = static_cast<std::size_t>(padded);
  const auto real = static_cast<std::size_t>(count);
  for (auto* v : {&ws.x, &ws.y, &ws.phase}) fit(*v, n);
  fit(ws.amp_twice, 2 * n);
  for (std::size_t k = 0; k < real; ++k) {
    ws.x[k] = samples.x[k];
    ws.y[k] = samples.y[k];
    ws.amp_twice[2 * k] = ws.amp_twice[2 * k + 1] = samples.amp[k];
  }
  if (samples.phased) {
    for (std::size_t k = 0; k < real; ++k) ws.phase[k] = samples.phase[k];
  } else {
    std::fill(ws.phase.begin(), ws.phase.begin() + static_cast<std::ptrdiff_t>(real), 0.0);
  }
  for (std::size_t k = real; k < n; ++k) {
    ws.x[k] = ws.y[k] = ws.phase[k] = ws.amp_twice[2 * k] = ws.amp_twice[2 * k + 1] = 0;
  }
  const int blocks = (padded + kernels::kTableBlock - 1) / kernels::kTableBlock;
  for (auto* v : {&ws.x_max, &ws.y_max, &ws.phase_max}) fit(*v, static_cast<std::size_t>(blocks));
  for (int b = 0; b < blocks; ++b) {
    const int first = b * kernels::kTableBlock;
    const int size = std::min(kernels::kTableBlock, padded - first);
    ws.x_max[b] = largest(ws.x.data() + first, size);
    ws.y_max[b] = largest(ws.y.data() + first, size);
    ws.phase_max[b] = largest(ws.phase.data() + first, size);
  }
  return {ws.x.data(),     ws.y.data(),     ws.phase.data(),     ws.amp_twice.data(),
          ws.x_max.data(), ws.y_max.data(), ws.phase_max.data(), padded};
}

// The points [i0, i0 + kTablePoints) of row j (fewer at the row's end). The
// share keeps v y(k) of the last row it summed.
void table_points(const FrequencyGrid& grid, const kernels::TableSamples& samples,
                  const SineTable& sines, kernels::Isa isa, ShareScratch& w, std::size_t j,
                  std::size_t i0, std::span<double> power) {
  const double v = grid.v[j] + grid.v_shift;
  if (w.vy_row != j) {
    const auto n = static_cast<std::size_t>(samples.count);
    fit(w.vy, n);
    for (std::size_t k = 0; k < n; ++k) w.vy[k] = v * samples.y[k];
    w.vy_row = j;
  }
  const kernels::TableRow row{&samples, w.vy.data(), v};
  const std::size_t nu = grid.u.size();
  const int points = static_cast<int>(std::min<std::size_t>(kernels::kTablePoints, nu - i0));
  double u[kernels::kTablePoints];
  double re[kernels::kTablePoints];
  double im[kernels::kTablePoints];
  for (int p = 0; p < points; ++p) u[p] = grid.u[i0 + p] + grid.u_shift;
  kernels::table_sums(isa, row, u, points, sines.pairs.data(), re, im);
  for (int p = 0; p < points; ++p) power[nu * j + i0 + p] = re[p] * re[p] + im[p] * im[p];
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
  const kernels::TableSamples table_samples = convert_samples(samples, ws);
  // The points are handed out a few of one row at a time, row by row, so
  // that the threads finish together, and a thread slowed by other work on
  // the machine takes fewer of them; each point is summed alike on any.
  const std::size_t groups = (grid.u.size() + kernels::kTablePoints - 1) / kernels::kTablePoints;
  const std::size_t items = groups * grid.v.size();
  const double terms = static_cast<double>(points) * samples.count;
  const int shares =
      terms < kParallelTerms
          ? 1
          : static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(ws.threads()), items));
  for (int s = 0; s < shares; ++s) ws.share(s).vy_row = kNoRow;
  std::atomic<std::size_t> next{0};
  auto job = [&](int s) {
    for (std::size_t item = next++; item < items; item = next++) {
      table_points(grid, table_samples, sines, ws.isa(), ws.share(s), item / groups,
                   item % groups * kernels::kTablePoints, power);
    }
  };
  ws.pool().run(shares, job);
}

}  // namespace pattern
