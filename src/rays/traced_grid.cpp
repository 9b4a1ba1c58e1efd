/*
 * Counts and indexes the points of the aperture grid row by row with for_each_row, and picks how
 * many pool shares trace a grid.
 */
#include "rays/traced_grid.h"

#include <cmath>

namespace rays::field {

int row_half_count(double D, double h, double x) {
  // The cast truncates: D = 10, h = 1, x = 3 gives sqrt(25 - 9) / 1 = 4, so M = 4.
  return static_cast<int>(std::sqrt((D / 2) * (D / 2) - x * x) / h);
}

long grid_point_count(double D, int N) {
  if (!(D > 0 && std::isfinite(D))) return 0;
  long count = 0;
  for_each_row(D, N, D / (2 * N + 1), [&](int, double, int M) { count += 2 * M + 1; });
  return count;
}

int tracing_shares(const WorkerPool& pool, long rays) {
  return rays < kParallelRays ? 1 : pool.threads();
}

long index_rows(const Setup& s, GridThreads& threads) {
  threads.row_start.resize(static_cast<std::size_t>(2 * s.N + 2));
  long count = 0;
  for_each_row(s.D, s.N, s.h, [&](int row, double, int M) {
    threads.row_start[static_cast<std::size_t>(row)] = count;
    count += 2 * M + 1;
  });
  // The last slot holds the total, so trace_grid can read the end of the final row as
  // row_start[row + 1].
  threads.row_start.back() = count;
  return count;
}

}  // namespace rays::field
