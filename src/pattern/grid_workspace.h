// Scratch storage and worker threads of the grid transforms. The model owns
// one workspace for the whole run; its arrays grow to the largest grid and
// sample count seen and are reused after that, so an evaluation allocates
// nothing once its grids have been met.
#pragma once

#include <cstddef>
#include <vector>

#include "pattern/grid_kernels.h"
#include "rays/feed_array_field.h"
#include "rays/single_feed_field.h"
#include "rays/worker_pool.h"

namespace pattern {

// Grids of fewer terms (points times samples) than this run on one thread:
// handing them out would cost more than it saves.
inline constexpr double kParallelTerms = 2e5;

// What one thread's share of a grid works in.
struct ShareScratch {
  // Separable transform, for one block of samples.
  std::vector<double> x_re, x_im;  // column factors, [sample][column]
  std::vector<double> b_re, b_im;  // weighted row factors, [row][sample]
  std::vector<double> col_re, col_im, col_step_re, col_step_im;  // column factor, step
  std::vector<double> fine_re, fine_im;          // fine column factors, [fine step][sample]
  std::vector<double> coarse_re, coarse_im;      // coarse column factors, [span][sample]
  std::vector<double> row_step_re, row_step_im;  // row factor step
  std::vector<double> angle, sine, cosine;
  // Table transform.
  std::vector<double> vy;  // v y(k) of row vy_row of the current grid
  std::size_t vy_row = 0;
};

// No row of a grid, in ShareScratch::vy_row.
inline constexpr std::size_t kNoRow = static_cast<std::size_t>(-1);

class GridWorkspace {
 public:
  // Uses every processor the machine reports, up to sixteen.
  GridWorkspace();

  int threads() const { return pool_.threads(); }
  // Threads of the next transforms (below 1 counts as 1). Every grid point is
  // summed in the same order whatever the number, so results do not change.
  void set_threads(int threads);

  // The instruction set the kernels run at: at first the widest this
  // processor runs.
  kernels::Isa isa() const { return isa_; }
  // Runs the kernels at `wanted`, capped at what this processor runs, and
  // returns the level taken. Every level gives the same bits.
  kernels::Isa use_isa(kernels::Isa wanted);

  // Whether grid_power sums every point on its own with the point-by-point
  // transforms, the reference the faster methods are measured against.
  bool point_by_point() const { return point_by_point_; }
  void use_point_by_point(bool on) { point_by_point_ = on; }

  rays::WorkerPool& pool() { return pool_; }
  // The same threads, for tracing the rays of the aperture fields.
  rays::SingleFeedWorkspace& single_feed_traces() { return single_feed_traces_; }
  rays::FeedArrayWorkspace& feed_array_traces() { return feed_array_traces_; }
  ShareScratch& share(int s) { return shares_[static_cast<std::size_t>(s)]; }

  // Shared by all shares of one grid.
  std::vector<double> sums_re, sums_im;  // complex sums of the grid points, [row][column]
  // The samples as doubles for the table transform, padded to whole vectors,
  // and the largest magnitudes of every block.
  std::vector<double> x, y, phase, amp_twice;
  std::vector<double> x_max, y_max, phase_max;

 private:
  rays::WorkerPool pool_;
  rays::SingleFeedWorkspace single_feed_traces_{pool_};
  rays::FeedArrayWorkspace feed_array_traces_{pool_};
  kernels::Isa isa_;
  bool point_by_point_ = false;
  std::vector<ShareScratch> shares_;
};

// Grows `v` to at least `n` elements; never shrinks it.
template <typename T>
void fit(std::vector<T>& v, std::size_t n) {
  if (v.size() < n) v.resize(n);
}

}  // namespace pattern
