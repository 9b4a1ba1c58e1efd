// The grid of an aperture field and the one order it is walked in, shared by
// the single-feed field and the feed array: rows by increasing x, within a row
// by increasing y. A large grid is traced first, its rows handed out to a
// pool's threads, then its points are taken in that order.
#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

#include "rays/field_steps.h"
#include "rays/worker_pool.h"

namespace rays {

// Grids of fewer rays than this are traced on the calling thread alone.
inline constexpr long kParallelRays = 200;

// The threads that trace a large grid, and the index of the grid's rows they
// hand out. The index grows to the largest grid met and is reused after that.
struct GridThreads {
  explicit GridThreads(WorkerPool& threads) : pool(threads) {}
  WorkerPool& pool;
  std::vector<long> row_start;  // index of the first point of each grid row, then the count
};

namespace field {

// Half-count M of the grid row at abscissa x: the row runs from -M to M.
int row_half_count(double D, double h, double x);

// Calls row(index, x, M) for the rows -N .. N of the grid of step h over an
// aperture of diameter D, by increasing x: index from 0, abscissa x, half-count M.
template <typename Row>
void for_each_row(double D, int N, double h, Row row) {
  for (int i = -N; i <= N; ++i) {
    const double x = i * h;
    row(i + N, x, row_half_count(D, h, x));
  }
}

// Number of grid points of half-count N over an aperture of diameter D.
long grid_point_count(double D, int N);

// Calls point(k, x, y) for every grid point (x, y) in grid order, k counting
// the points from 0.
template <typename Point>
void walk_grid(const Setup& s, Point point) {
  std::size_t k = 0;
  for_each_row(s.D, s.N, s.h, [&](int, double x, int M) {
    for (int j = -M; j <= M; ++j, ++k) point(k, x, j * s.h);
  });
}

// The shares of the pool's threads that trace a grid of `rays` rays: all of
// them, or the calling thread alone below kParallelRays.
int tracing_shares(const WorkerPool& pool, long rays);

// Fills threads.row_start for the grid of `s`; returns its point count.
long index_rows(const Setup& s, GridThreads& threads);

// Grows every one of `stores` to the grid's point count, then calls
// trace(k, x, y) for every grid point, which stores the trace of point k
// itself; the rows are handed out one at a time to the shares that a grid of
// `rays_per_point` rays at each point is traced on.
template <typename Trace, typename... Stores>
void trace_grid(const Setup& s, GridThreads& threads, long rays_per_point, Trace trace,
                Stores&... stores) {
  const long count = index_rows(s, threads);
  const auto points = static_cast<std::size_t>(count);
  ((stores.size() < points ? stores.resize(points) : void()), ...);
  const int rows = 2 * s.N + 1;
  std::atomic<int> next{0};
  auto job = [&](int) {
    for (int row = next++; row < rows; row = next++) {
      const double x = (row - s.N) * s.h;
      const long first = threads.row_start[static_cast<std::size_t>(row)];
      const long end = threads.row_start[static_cast<std::size_t>(row) + 1];
      const long M = (end - first) / 2;
      for (long k = first; k < end; ++k) {
        trace(static_cast<std::size_t>(k), x, static_cast<int>(k - first - M) * s.h);
      }
    }
  };
  threads.pool.run(tracing_shares(threads.pool, count * rays_per_point), job);
}

}  // namespace field
}  // namespace rays
